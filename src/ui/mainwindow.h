#pragma once

#include "mainbuttons.h"

#include "core/editorstate.h"
#include "link/portlist.h"
#include "link/portnames.h"
#include "remembered.h"
#include "statusline.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class EditorBinding;
class Manager;
class GuiOperator;
class QtSerialPort;
class QFrame;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabBar;
class DownloadTab;
class FolderWindow;
class HeaderEditorTab;
class ResultPanel;
class SettingsTab;
struct KeptDownload;
class AboutWindow;
class Archive;
class SurveysWindow;
class HelpWindow;
class PortChooser;
class QSettings;
class QUrl;

// The main window "Scaricodati": the control panel on the left, the three
// tabs on the right, the busy caption below. It holds no logic of its own:
// its boxes mirror the Manager's and its buttons call the operations.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    // The window's buttons, each made once and wired by what it does.
    using Button = MainButton;

    struct Options
    {
        PortNames ports;        // --port n=DEVICE: wins over a remembered assignment
        QString headerFilePath; // empty: the program's own folder
        QString archivePath;    // empty: "surveys.sqlite" in the per-user data folder
        // Where the window keeps what it remembers between runs; none: nothing
        // is kept and every start is a first start.
        QSettings *settings = nullptr;
        // The serial ports "Assign…" lists; empty: the ports the system reports.
        std::function<QList<PortEntry>()> listPorts;
        // Opens the manual's web address; empty: the desktop's handler.
        std::function<bool(const QUrl &)> openUrl;
    };

    explicit MainWindow(const Options &options, QWidget *parent = nullptr);
    ~MainWindow() override;

    Manager &manager() { return *m_manager; }
    // The survey archive, opened on first use (and tried again while it
    // cannot be opened).
    Archive &archive();
    SurveysWindow *surveysWindow() const;
    QLineEdit *box(EditorField f) const;
    StatusLine *statusLine() const { return m_status; }

    // The size and place of the last run, when there is one: true when restored.
    bool restoreWindowGeometry();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QFrame *buildBusyIndicator();

    void connectButtons();
    void load();
    void showTab(int index);
    void updateEnabled();
    void openFolderWindow();
    void openAboutWindow();
    void openSurveysWindow();
    // "Ok" of "Download Data": the download, its survey kept in the archive,
    // and what came of both shown.
    void downloadAndKeep();
    void showKept(const KeptDownload &k);
    void openHelp();
    void openGuide();
    void openPortChooser();

    // The status line after an operation of the unit.
    void report(Action action, Outcome outcome);
    StatusFacts facts(Action action);
    void reportDownload(const DownloadReport &r);
    // "Show survey": the survey of the last download in the "Survey" window.
    void showLastSurvey();
    // The last download's verdict and "Show survey" go when the block number
    // changes.
    void clearStaleVerdict();

    // Which device each option opens: --port, else an assignment, else the standard one.
    void applyPorts();
    void assignPort(int option, const PortEntry &entry);
    void defaultPort(int option);
    void restoreRemembered();
    void rememberOnClose();
    void showDownloadFolder();

    std::unique_ptr<QtSerialPort> m_port;
    std::unique_ptr<GuiOperator> m_operator;
    // The same operator over the Surveys window: its boxes belong to it.
    std::unique_ptr<GuiOperator> m_surveysOperator;
    std::unique_ptr<Manager> m_manager;
    QString m_headerFilePath;

    EditorBinding *m_editor = nullptr;
    MainButtons m_buttons;
    QTabBar *m_tabs = nullptr;
    HeaderEditorTab *m_headerTab = nullptr;
    DownloadTab *m_downloadTab = nullptr;
    SettingsTab *m_settingsTab = nullptr;
    ResultPanel *m_result = nullptr;         // under "Ok" of "Download Data"
    QFrame *m_busy = nullptr;
    QProgressBar *m_progress = nullptr;
    QList<QPushButton *> m_unitButtons; // talk to the unit or the header file
    QWidget *m_pages[3] = {};
    StatusLine *m_status = nullptr;
    QList<QWidget *> m_lockedWhileRunning; // disabled while an exchange runs
    bool m_loaded = false;

    Remembered m_remembered;
    PortNames m_commandLinePorts;
    Remembered::Assignment m_assigned[4];  // in force this run
    QString m_missing[4];                  // remembered but not found at start
    std::function<QList<PortEntry>()> m_listPorts;
    std::function<bool(const QUrl &)> m_openUrl;

    QPointer<FolderWindow> m_folderWindow;
    QPointer<AboutWindow> m_aboutWindow;
    std::unique_ptr<Archive> m_archive;
    QString m_archivePath;
    QPointer<SurveysWindow> m_surveysWindow;
    QPointer<HelpWindow> m_helpWindow;
    QPointer<PortChooser> m_portChooser;
};
