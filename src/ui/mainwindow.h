#pragma once

#include "core/boxes.h"
#include "link/portnames.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class Manager;
class GuiOperator;
class QtSerialPort;
class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QProgressBar;
class QTabBar;
class FolderWindow;
class AboutWindow;

// The main window "Scaricodati": the control panel on the left, the three
// tabs on the right, the busy caption below. It holds no logic of its own:
// its boxes mirror the Manager's and its buttons call the operations.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        PortNames ports;
        QString headerFilePath; // empty: the program's own folder
    };

    explicit MainWindow(const Options &options, QWidget *parent = nullptr);
    ~MainWindow() override;

    Manager &manager() { return *m_manager; }
    QLineEdit *box(Box b) const { return m_boxes[size_t(b)]; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildControlPanel();
    QFrame *buildHeaderFrame();
    QFrame *buildDownloadFrame();
    QFrame *buildSetupFrame();
    QFrame *buildBusyIndicator();

    QLineEdit *makeBox(Box b, QWidget *parent);
    QPushButton *makeButton(const QString &name, const QString &caption, QWidget *parent);
    void bindBoxes();
    void connectButtons();
    void load();
    void showTab(int index);
    void updateEnabled();
    void openFolderWindow();
    void openAboutWindow();
    void openHelp();

    std::unique_ptr<QtSerialPort> m_port;
    std::unique_ptr<GuiOperator> m_operator;
    std::unique_ptr<Manager> m_manager;
    QString m_headerFilePath;

    std::array<QLineEdit *, boxCount> m_boxes{};
    QTabBar *m_tabs = nullptr;
    QFrame *m_frames[3] = {};
    QFrame *m_busy = nullptr;
    QProgressBar *m_progress = nullptr;
    QButtonGroup *m_portGroup = nullptr;
    QList<QPushButton *> m_unitButtons; // talk to the unit or the header file
    QPushButton *m_downloadOk = nullptr;
    QList<QWidget *> m_lockedWhileRunning; // disabled while an exchange runs
    bool m_loaded = false;

    QPointer<FolderWindow> m_folderWindow;
    QPointer<AboutWindow> m_aboutWindow;
};
