#pragma once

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
class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QProgressBar;
class QTabBar;
class FolderWindow;
struct Survey;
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
    enum class Button {
        readBlock, readAll, setBlock, setAll, resetBlock, totalReset, surveys, help, guide, about,
        previousBlock, nextBlock, copyData, previousDownloadBlock, nextDownloadBlock, folder,
        downloadOk, showSurvey, resetZeroGain, writeDelay, assignPorts, writeClock, readClock, pcClock,
        Count
    };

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
    QWidget *buildControlPanel();
    QFrame *buildHeaderFrame();
    QFrame *buildDownloadFrame();
    QFrame *buildSetupFrame();
    QFrame *buildBusyIndicator();

    QPushButton *makeButton(Button which, const QString &caption, QWidget *parent);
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
    std::array<QPushButton *, size_t(Button::Count)> m_buttons{};
    QLineEdit *m_exportFileShown = nullptr; // the export file a download writes
    QLineEdit *m_addressShown = nullptr;    // the memory address being read
    QTabBar *m_tabs = nullptr;
    QFrame *m_frames[3] = {};
    QFrame *m_busy = nullptr;
    QProgressBar *m_progress = nullptr;
    QButtonGroup *m_portGroup = nullptr;
    QList<QPushButton *> m_unitButtons; // talk to the unit or the header file
    QPushButton *m_downloadOk = nullptr;
    QLabel *m_downloadVerdict = nullptr;   // the check's verdict on the last download
    QPushButton *m_showSurvey = nullptr;   // "Show survey", once a download brought one
    std::unique_ptr<Survey> m_lastSurvey;
    qint64 m_lastSurveyId = 0;             // its id in the archive, 0 when not kept
    QPushButton *m_assignPorts = nullptr;
    QWidget *m_pages[3] = {};
    QLabel *m_portLabels[4] = {};
    QLabel *m_folderLabel = nullptr;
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
