// The main window as the operator finds it after start-up, the splash, the
// auxiliary windows, and the guard that keeps one exchange at a time.

#include "modal.h"

#include "form/manager.h"
#include "core/operator.h"
#include "link/port.h"
#include "ui/aboutwindow.h"
#include "ui/folderwindow.h"
#include "ui/mainwindow.h"
#include "ui/preloader.h"

#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QPointer>
#include <QScreen>
#include <QTest>

// Drives a fresh main window, built by init() around a temporary home folder and a port map whose
// port 1 points at a path that does not exist. Controls are found by object name and checked for
// captions, text limits, visibility and enabled state, and the boxes are checked against the
// manager's fields they mirror. Unit::Hold marks the unit busy, and the tests use it to check
// which controls lock during an exchange. The splash, folder and about windows are opened directly
// or through the main window's buttons, and message boxes that come up while a ModalAnswerer lives
// are read back through its texts and icons.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stateAfterStartUp();
    void everyControlByNameAndCaption_data();
    void everyControlByNameAndCaption();
    void boxesHaveTheirLimits_data();
    void boxesHaveTheirLimits();
    void tabsKeepWhatWasTyped();
    void portOptionsSetThePortNumber();
    void boxesRefuseWhatTheFileCannotHold();
    void noFocusChecksDuringAnExchange();
    void busyIndicatorAndOneExchangeAtATime();
    void splashShowsVersionThenCloses();
    void folderWindowOkSetsFolderAndEnablesDownload();
    void unreadableFolderGoesBackToStart();
    void folderWindowStartsAtTheDownloadFolder();
    void aboutWindowTexts();

private:
    // Searches the whole tree under the window. A missing control only logs a warning naming it
    // and returns null, so a later failure on that null can be traced to the right name.
    template<typename T = QWidget> T *child(const char *name)
    {
        auto *w = m_window->findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning("no %s", name);
        return w;
    }

    // Replaced for every test and set as HOME, so whatever the window writes under the home folder
    // lands here and goes with the folder in cleanup().
    QTemporaryDir *m_dir = nullptr;
    MainWindow *m_window = nullptr;
};

// init() and cleanup() run around every test slot, so no typed text, chosen folder or port
// survives from one test to the next.
void MainWindowTest::init()
{
    m_dir = new QTemporaryDir;
    // Set before the window is constructed, so anything it resolves from the home folder at
    // construction already points into the temporary folder.
    qputenv("HOME", m_dir->path().toLocal8Bit());
    MainWindow::Options o;
    // Port 1 is mapped to a path that does not exist, so any exchange started on it fails to open
    // its port.
    o.ports.map(1, m_dir->filePath("no-such-port"));
    o.headerFilePath = m_dir->filePath("intestazione");
    m_window = new MainWindow(o);
    m_window->show();
    // Waits for the window to be mapped before the tests move focus or compare geometry against
    // it.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void MainWindowTest::cleanup()
{
    // The window goes first, while the folder its paths point into still exists.
    delete m_window;
    m_window = nullptr;
    delete m_dir;
}

// Pins the whole start-up state: the first of three tabs with only its frame visible, Com 1
// checked with the unit's port number matching it, the default box texts, and the busy caption and
// shape hidden. Download is disabled while the listed action buttons are enabled, both block
// counters are 1 and no download folder is set. The last check shows that start-up wrote the
// header file at the path given in the options.
void MainWindowTest::stateAfterStartUp()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("Scaricodati"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("marvoLEX Manager"));
    auto *tabs = child<QTabBar>("TabStrip1");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(child("Frame1")->isVisible());
    QVERIFY(!child("Frame2")->isVisible());
    QVERIFY(!child("Frame3")->isVisible());
    QVERIFY(child<QRadioButton>("ssOption1_0")->isChecked());
    QCOMPARE(m_window->manager().unit.portNumber, 1);
    QCOMPARE(child<QLineEdit>("Text2")->text(), QStringLiteral("01"));
    QCOMPARE(child<QLineEdit>("Text3")->text(), QStringLiteral("CLIENT 1"));
    QCOMPARE(child<QLineEdit>("Text13")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLineEdit>("numblocco")->text(), QStringLiteral("01"));
    QCOMPARE(child<QLineEdit>("Text16rt")->text(), QStringLiteral("3"));
    QCOMPARE(child<QLineEdit>("Text18")->text(), QStringLiteral("+1.0000"));
    QVERIFY(!child<QPushButton>("command3d1")->isEnabled());
    QVERIFY(!child("Shape1")->isVisible());
    QVERIFY(!child("Label34")->isVisible());
    for (const char *name : {"Command3", "Command8", "Command6", "sscommand6", "Command7", "ssCommand8",
                             "Command12", "Command11", "sscommand9", "sscommand10", "sscommand11"})
        QVERIFY2(child<QPushButton>(name)->isEnabled(), name);
    QCOMPARE(m_window->manager().editor.currentBlock, 1);
    QCOMPARE(m_window->manager().editor.downloadBlock, 1);
    QVERIFY(m_window->manager().downloadFolder.isEmpty());
    QCOMPARE(QFile(m_dir->filePath("intestazione")).size(), 2310);
}

void MainWindowTest::everyControlByNameAndCaption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // Captions are compared exactly, so the leading spaces in some of them are part of what is
    // expected.
    const char *buttons[][2] = {
        {"Command3", " Read Block"}, {"Command8", " Read All Blocks"}, {"Command6", "Set Block"},
        {"sscommand6", "Set All"}, {"Command7", " Reset Block"}, {"ssCommand8", " Total Reset"},
        {"Command12", "Help"}, {"Command11", "About"}, {"sscommand9", "-"}, {"sscommand10", "+"},
        {"sscommand11", "Copy Data"}, {"Command2", "-"}, {"Command1", "+"}, {"Command10", "Folder"},
        {"command3d1", "Ok"}, {"Command13", "Reset G/Z"}, {"Command6scrivi", "Write"},
        {"ssCommand4", " Write Clock"}, {"ssCommand3", " Read Clock"}, {"pcClock", "PC Clock"},
        {"ssOption1_0", "Com 1"}, {"ssOption1_3", "Com 4"},
        {"Label34", "WAIT DATA TRANSMISSION ONGOING"}, {"Label28", "RAM Address"},
        {"Label127", "Delay for Automatic Cycle"}, {"Label126", "From 3 to 9"},
        {"Label22", "To reset gain and zero parameters with the marvoLEX default values press this button"},
        {"Frameserial", " Porta Seriale "}, {"Frame1parametri", " Parameters "},
    };
    for (const auto &b : buttons)
        QTest::newRow(b[0]) << QString::fromLatin1(b[0]) << QString::fromLatin1(b[1]);
}

void MainWindowTest::everyControlByNameAndCaption()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QObject *o = m_window->findChild<QObject *>(name);
    QVERIFY2(o, qPrintable(name));
    // Buttons and labels expose a text property and group frames a title, so one table covers
    // both. A control with neither gives an invalid variant whose empty string fails the
    // comparison.
    const QVariant text = o->property("text").isValid() ? o->property("text") : o->property("title");
    QCOMPARE(text.toString(), caption);
}

void MainWindowTest::boxesHaveTheirLimits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("shown");
    // Rows marked false are boxes hidden within their own parent, not only on a tab that is not
    // current.
    const std::tuple<const char *, int, bool> rows[] = {
        {"Text2", 2, true}, {"Text3", 8, true}, {"Text4", 8, true}, {"Text5", 4, true},
        {"Text6", 3, true}, {"Text13", 1, true}, {"Text10", 2, true}, {"Text11", 6, true},
        {"Text12", 6, true}, {"Text7", 1, false}, {"Text8", 1, false}, {"Text9", 4, false},
        {"Text18", 7, false}, {"Text19", 7, false}, {"Text20", 7, false}, {"Text21", 7, false},
        {"Text22", 1, false}, {"Text16rt", 6, true}, {"Text13a", 2, true}, {"Text4a", 2, true},
    };
    for (const auto &[n, l, s] : rows)
        QTest::newRow(n) << QString::fromLatin1(n) << l << s;
}

void MainWindowTest::boxesHaveTheirLimits()
{
    QFETCH(QString, name);
    QFETCH(int, limit);
    QFETCH(bool, shown);
    auto *e = m_window->findChild<QLineEdit *>(name);
    QVERIFY(e);
    QCOMPARE(e->maxLength(), limit);
    // Compared against the parent rather than the screen, so boxes on tabs that are not current
    // still count as shown.
    QCOMPARE(e->isVisibleTo(e->parentWidget()), shown);
}

// Checks the binding in both directions. Keystrokes reach the manager's client field at once, and
// moving through all three tabs shows one frame at a time without clearing the box. A value set
// through the manager then appears in the widget.
void MainWindowTest::tabsKeepWhatWasTyped()
{
    auto *client = child<QLineEdit>("Text3");
    client->clear();
    QTest::keyClicks(client, "ROSSI");
    QCOMPARE(m_window->manager().field(EditorField::client), QStringLiteral("ROSSI"));
    auto *tabs = child<QTabBar>("TabStrip1");
    tabs->setCurrentIndex(1);
    QVERIFY(child("Frame2")->isVisible());
    QVERIFY(!child("Frame1")->isVisible());
    tabs->setCurrentIndex(2);
    QVERIFY(child("Frame3")->isVisible());
    tabs->setCurrentIndex(0);
    QVERIFY(child("Frame1")->isVisible());
    // Only the first five characters are compared, so anything the box keeps after the typed name
    // does not affect the check.
    QCOMPARE(client->text().left(5), QStringLiteral("ROSSI"));
    // and what the program puts into a box shows in the widget
    m_window->manager().setField(EditorField::site, "CANTIERE");
    QCOMPARE(child<QLineEdit>("Text4")->text(), QStringLiteral("CANTIERE"));
}

void MainWindowTest::boxesRefuseWhatTheFileCannotHold()
{
    auto *client = child<QLineEdit>("Text3");
    client->clear();
    // Each character goes in as a key event carrying text, as a keyboard sends it. The box's own
    // filtering then decides what stays: four of the six characters sent.
    for (QChar c : QString::fromUtf8("R\u20ACO\u0416S\u00C0"))
        QTest::sendKeyEvent(QTest::Click, client, Qt::Key_unknown, QString(c), Qt::NoModifier);
    // the euro sign and the Cyrillic letter have no byte; "À" has one
    QCOMPARE(client->text(), QString::fromUtf8("ROS\u00C0"));
    QCOMPARE(m_window->manager().field(EditorField::client), QString::fromUtf8("ROS\u00C0"));
    // nor does the program let them in
    m_window->manager().setField(EditorField::site, QString::fromUtf8("A\u4E2DB"));
    // The manager filters on its side too: three characters in, two kept.
    QCOMPARE(m_window->manager().field(EditorField::site), QStringLiteral("AB"));
}

// While a hold is alive, leaving the readout box keeps its value "7" untouched. After the hold
// ends, the same focus change runs the box's check, which turns it into "07". No message box comes
// up in either case.
void MainWindowTest::noFocusChecksDuringAnExchange()
{
    ModalAnswerer answers;
    auto *readout = child<QLineEdit>("Text10");
    auto *site = child<QLineEdit>("Text4");
    // Focus changes are only delivered to an active window, so without this the focus moves below
    // would not run the box's check.
    m_window->activateWindow();
    readout->setFocus(Qt::OtherFocusReason);
    m_window->manager().setField(EditorField::readoutNo, QStringLiteral("7"));
    {
        // Marks the unit busy until the end of the block, as a running exchange does.
        Unit::Hold running(m_window->manager().unit);
        site->setFocus(Qt::TabFocusReason);
        QCOMPARE(m_window->manager().field(EditorField::readoutNo), QStringLiteral("7"));
    }
    // once idle, leaving the box runs its check again
    readout->setFocus(Qt::OtherFocusReason);
    site->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_window->manager().field(EditorField::readoutNo), QStringLiteral("07"));
    QVERIFY(answers.texts.isEmpty());
}

void MainWindowTest::portOptionsSetThePortNumber()
{
    // The port options are on the third tab, which is made current before they are clicked.
    child<QTabBar>("TabStrip1")->setCurrentIndex(2);
    child<QRadioButton>("ssOption1_2")->click();
    QCOMPARE(m_window->manager().unit.portNumber, 3);
    child<QRadioButton>("ssOption1_0")->click();
    QCOMPARE(m_window->manager().unit.portNumber, 1);
    // The Com 1 tooltip names the path mapped to port 1 in init().
    QVERIFY(child<QRadioButton>("ssOption1_0")->toolTip().contains("no-such-port"));
}

void MainWindowTest::busyIndicatorAndOneExchangeAtATime()
{
    Manager &m = m_window->manager();
    m.setDownloadEnabled(true);
    QVERIFY(child<QPushButton>("command3d1")->isEnabled());
    {
        Unit::Hold first(m.unit);
        // A hold converts to true only when it took the unit; the second one, on a unit already
        // held, converts to false.
        QVERIFY(first);
        Unit::Hold second(m.unit);
        QVERIFY(!second);
        for (const char *name : {"Command3", "Command6", "sscommand10", "command3d1", "ssCommand3", "Command13"})
            QVERIFY2(!child<QPushButton>(name)->isEnabled(), name);
        QVERIFY(child<QPushButton>("Command11")->isEnabled()); // About stays
        // what a running operation reads waits for it to end
        for (const char *name : {"Command10", "Command1", "Command2", "pcClock", "ssOption1_0", "ssOption1_3"})
            QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
        QVERIFY(child<QLineEdit>("Text3")->isReadOnly());
    }
    for (const char *name : {"Command10", "Command1", "Command2", "pcClock", "ssOption1_0", "ssOption1_3"})
        QVERIFY2(child<QWidget>(name)->isEnabled(), name);
    QVERIFY(child<QPushButton>("Command3")->isEnabled());
    QVERIFY(child<QPushButton>("command3d1")->isEnabled());
    QVERIFY(!child<QLineEdit>("Text3")->isReadOnly());
    // Text1 is read-only whether or not the unit is held.
    QVERIFY(child<QLineEdit>("Text1")->isReadOnly());

    // No unit (or no port) on "Com 1": the caption shows from the start of
    // the exchange and is gone before the message comes up.
    ModalAnswerer answers;
    // Filled by onBox at the moment each box appears, so it records the caption's state then
    // rather than after the box closes.
    QList<bool> captionUnderBox;
    answers.onBox = [&] { captionUnderBox << child("Label34")->isVisible(); };
    // A real exchange on port 1, whose path does not exist: begin() shows the caption, and
    // wakeUp() ends with exactly one critical message.
    m.unit.session().begin(m.unit.portNumber);
    QVERIFY(child("Label34")->isVisible());
    m.unit.session().wakeUp();
    QVERIFY(!child("Label34")->isVisible());
    QVERIFY(!child("Shape1")->isVisible());
    QCOMPARE(answers.texts.size(), 1);
    // Either text is accepted, covering both cases the comment above names.
    QVERIFY2(answers.texts[0] == text::notConnected || answers.texts[0].startsWith("Attention: cannot open "),
             qPrintable(answers.texts[0]));
    QCOMPARE(captionUnderBox, QList<bool>{false});
    QCOMPARE(answers.icons.value(0), QMessageBox::Critical);
}

void MainWindowTest::splashShowsVersionThenCloses()
{
    QCoreApplication::setApplicationVersion("1.0");
    // Timed from before the splash exists, so a slow first show cannot eat
    // into the two seconds.
    QElapsedTimer t;
    t.start();
    Preloader splash;
    splash.show();
    QCOMPARE(splash.objectName(), QStringLiteral("preloader"));
    QCOMPARE(splash.findChild<QLabel *>("Label1")->text(), QStringLiteral("1.0"));
    QCOMPARE(splash.findChild<QLabel *>("Label2")->text(),
             QStringLiteral("Communication Software with marvoLEX readout unit"));
    QSignalSpy done(&splash, &Preloader::finished);
    QVERIFY(done.wait(4000));
    // Checked against 1900 ms rather than the full two seconds, to allow for timer coarseness,
    // while the wait allows up to 4000 ms.
    QVERIFY(t.elapsed() >= 1900);
    QVERIFY(!splash.isVisible());
}

// Folder opens a child window named Form6 that starts in a dati folder under HOME, which is the
// temporary folder. Its Ok sets that folder as the manager's download folder and enables the main
// window's download button.
void MainWindowTest::folderWindowOkSetsFolderAndEnablesDownload()
{
    QTest::mouseClick(child<QPushButton>("Command10"), Qt::LeftButton);
    auto *form = m_window->findChild<FolderWindow *>("Form6");
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Folder"));
    const QString start = QDir(m_dir->path()).filePath("dati");
    QVERIFY(QFileInfo(start).isDir()); // created when the window opens
    QCOMPARE(form->currentFolder(), start);
    // The form's Ok shares the object name command3d1 with the main window's download button, so
    // it is looked up from the form.
    QTest::mouseClick(form->findChild<QPushButton *>("command3d1"), Qt::LeftButton);
    QCOMPARE(m_window->manager().downloadFolder, start);
    QVERIFY(child<QPushButton>("command3d1")->isEnabled());
}

void MainWindowTest::unreadableFolderGoesBackToStart()
{
    FolderWindow form(nullptr, m_dir->filePath("dati"));
    form.chooseFolder(m_dir->filePath("dati"));
    // Made after the first choice, so only the message about the missing folder is counted.
    ModalAnswerer answers;
    // a folder that went away (or cannot be read) between listing and click
    form.chooseFolder(m_dir->filePath("gone"));
    QCOMPARE(answers.texts.size(), 1);
    QVERIFY(answers.texts[0].contains("cannot be read"));
    QCOMPARE(answers.icons[0], QMessageBox::Critical);
    QCOMPARE(form.currentFolder(), m_dir->filePath("dati"));
}

// With a download folder already set and download enabled, the window opens there, though dati is
// still created. Its centre must lie within four pixels, in total, of the main window's frame
// centre clamped so the whole window fits the screen's available area. For example, a
// 400-pixel-wide window on an area starting at x 0 cannot be centred left of x 200.
void MainWindowTest::folderWindowStartsAtTheDownloadFolder()
{
    const QString chosen = m_dir->filePath("site/day1");
    QVERIFY(QDir().mkpath(chosen));
    m_window->manager().downloadFolder = chosen;
    m_window->manager().setDownloadEnabled(true);
    QTest::mouseClick(child<QPushButton>("Command10"), Qt::LeftButton);
    // A guarded pointer, because Cancel may delete the window; the check after Cancel accepts
    // either a deleted or a hidden window.
    QPointer<FolderWindow> form = m_window->findChild<FolderWindow *>("Form6");
    QVERIFY(form);
    QCOMPARE(form->currentFolder(), chosen);
    QVERIFY(QFileInfo(QDir(m_dir->path()).filePath("dati")).isDir()); // made as ever
    // Centred on the main window, as far as the screen lets it.
    const QRect room = form->screen()->availableGeometry();
    QPoint centre = m_window->frameGeometry().center();
    centre.setX(qBound(room.left() + form->width() / 2, centre.x(), room.right() - form->width() / 2));
    centre.setY(qBound(room.top() + form->height() / 2, centre.y(), room.bottom() - form->height() / 2));
    QVERIFY2((form->geometry().center() - centre).manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(form->geometry().center().x()).arg(form->geometry().center().y())
                            .arg(centre.x()).arg(centre.y())));

    // "New folder" inside the current one, which it becomes.
    form->askFolderName = [] { return QStringLiteral("day2"); };
    QTest::mouseClick(form->findChild<QPushButton *>("newFolder"), Qt::LeftButton);
    QVERIFY(QFileInfo(m_dir->filePath("site/day1/day2")).isDir());
    QCOMPARE(form->currentFolder(), m_dir->filePath("site/day1/day2"));
    {
        ModalAnswerer answers;
        // A name leading out of the current folder is refused with one message, and nothing is
        // created in the parent folder.
        form->askFolderName = [] { return QStringLiteral("../escape"); };
        QTest::mouseClick(form->findChild<QPushButton *>("newFolder"), Qt::LeftButton);
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY(!QFileInfo::exists(m_dir->filePath("site/day1/escape")));
    }

    // Cancel changes nothing, as closing does.
    QTest::mouseClick(form->findChild<QPushButton *>("folderCancel"), Qt::LeftButton);
    QTRY_VERIFY(form.isNull() || !form->isVisible());
    QCOMPARE(m_window->manager().downloadFolder, chosen);
}

// About opens a window named aboutus. Its labels must include each listed text as a whole label
// text, one of them with a trailing space. Closing the window removes it from the main window's
// children.
void MainWindowTest::aboutWindowTexts()
{
    QTest::mouseClick(child<QPushButton>("Command11"), Qt::LeftButton);
    auto *about = m_window->findChild<AboutWindow *>("aboutus");
    QVERIFY(about);
    QVERIFY(about->isVisible());
    QCOMPARE(about->windowTitle(), QStringLiteral("About"));
    QStringList texts;
    for (QLabel *l : about->findChildren<QLabel *>())
        texts << l->text();
    // "1.0" is the version the splash test sets on the application, and that slot runs earlier in
    // declaration order.
    for (const char *t : {"Application :", "marvoLEX Manager ", "Version :", "1.0", "Description :",
                          "Communication software with incremental readout unit marvoLEX", "Software :"})
        QVERIFY2(texts.contains(QLatin1String(t)), t);
    QTest::mouseClick(about->findChild<QPushButton *>("btnclose"), Qt::LeftButton);
    // Polled, because the window may be removed only once the event loop runs.
    QTRY_VERIFY(!m_window->findChild<AboutWindow *>("aboutus"));
}

// Builds a full QApplication, which the widgets under test need.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
