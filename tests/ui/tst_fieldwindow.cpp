// The window as a field engineer uses it day after day: "Assign…" and the
// port list, what is kept from one run to the next (two window lifetimes on
// a settings file of the test's own), the guide when the manual cannot open.

#include "modal.h"

#include "form/manager.h"
#include "link/qtserialport.h"
#include "ui/folderwindow.h"
#include "ui/helpwindow.h"
#include "ui/mainwindow.h"
#include "ui/portchooser.h"
#include "ui/statusline.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <memory>

// Each test starts from an empty temporary folder and settings file made in init, so no run sees
// another's choices. The window reads its port list and URL opener through the members below,
// which lets a test change them between clicks.
class FieldWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test: a new temporary folder, HOME pointed at it so whatever the window
    // keeps under the home folder lands there too, and a settings file there in INI form.
    void init();
    void cleanup();

    void firstStartIsTheUsualStart();
    void chooserListsAssignsAndGivesBack();
    void chooserRefreshes();
    void chooserTakesADeviceByHand();
    void commandLinePortWinsForTheRun();
    void keptAcrossARestart();
    void goneThingsAreNotRestored();
    void helpFallsBackToTheGuide_data();
    void helpFallsBackToTheGuide();
    void altLettersAndEscape();

private:
    // A window on the test's own settings file and port list.
    std::unique_ptr<MainWindow> open(const PortNames &ports = {});
    // Looks up a child by object name; when none is found it warns with that name before returning
    // nullptr, so the log says which object the test expected.
    template<typename T = QWidget> static T *child(QWidget *w, const char *name)
    {
        auto *c = w->findChild<T *>(QLatin1String(name));
        if (!c)
            qWarning("no %s", name);
        return c;
    }
    // The device a default PortNames gives option n (1 to 4), which is what an unassigned "Com n"
    // opens.
    static QString standard(int n) { return PortNames().device(n); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    // The adapters the window is told are plugged in; tests shorten or replace it to stand for
    // adapters pulled out.
    QList<PortEntry> m_ports;
    bool m_urlOpens = true;
    // Every URL the window asked to open, in order.
    QList<QUrl> m_urls;
};

void FieldWindowTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("HOME", m_dir->path().toLocal8Bit());
    m_settings = std::make_unique<QSettings>(m_dir->filePath("settings.ini"), QSettings::IniFormat);
    // Two adapters, the second a file that exists (as a pseudo-terminal would).
    const QString second = m_dir->filePath("ttyACM0");
    // The file is empty and closed at once; only that the path exists matters, so that a device
    // chosen by hand is taken (chooserTakesADeviceByHand uses this path).
    QFile(second).open(QIODevice::WriteOnly);
    // Fields in the order the chooser's six columns show them: device, description, manufacturer,
    // serial number, then vendor and product ids, shown as four hex digits ("0403", "6001").
    m_ports = {{"/dev/ttyUSB0", "FT232R USB UART", "FTDI", "A50285BI", 0x0403, 0x6001},
               {second, "USB-serial adapter", "Prolific", "", 0x067b, 0x2303}};
    // Reset so a row of helpFallsBackToTheGuide that fails the URL leaves nothing behind for the
    // next test.
    m_urlOpens = true;
    m_urls.clear();
}

void FieldWindowTest::cleanup()
{
    // The settings go before the folder, so QSettings writes its file back while the folder still
    // exists.
    m_settings.reset();
    m_dir.reset();
}

// Both lambdas capture this, so the window reads m_ports and m_urlOpens when it calls them, not
// when it is built: a change in a test shows at the next "Refresh" or help click.
std::unique_ptr<MainWindow> FieldWindowTest::open(const PortNames &ports)
{
    MainWindow::Options o;
    // Stands for the ports given on the command line; commandLinePortWinsForTheRun checks they
    // beat the stored ones.
    o.ports = ports;
    o.headerFilePath = m_dir->filePath("intestazione");
    o.settings = m_settings.get();
    o.listPorts = [this] { return m_ports; };
    // Records every URL the window asks to open and reports success or failure as the test set it.
    o.openUrl = [this](const QUrl &url) {
        m_urls << url;
        return m_urlOpens;
    };
    auto w = std::make_unique<MainWindow>(o);
    w->show();
    // A warning rather than a failure: QVERIFY returns with no value, so it cannot be used in a
    // function that returns one.
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("the window did not show");
    return w;
}

// With no settings at all: Com 1 selected, both blocks at 01, "Ok" off because no folder is
// chosen, and no stored geometry to restore.
void FieldWindowTest::firstStartIsTheUsualStart()
{
    auto w = open();
    QVERIFY(child<QRadioButton>(w.get(), "ssOption1_0")->isChecked());
    QCOMPARE(w->manager().field(EditorField::block), QStringLiteral("01"));
    QCOMPARE(w->manager().field(EditorField::downloadBlock), QStringLiteral("01"));
    QVERIFY(!child<QPushButton>(w.get(), "command3d1")->isEnabled());
    QVERIFY(w->manager().downloadFolder.isEmpty());
    QVERIFY(child<QLabel>(w.get(), "downloadFolder")->text().isEmpty());
    QVERIFY(w->statusLine()->text().isEmpty());
    QVERIFY(!w->restoreWindowGeometry());
    // Object names count from 0 and options from 1, so label i is option i + 1.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(child<QLabel>(w.get(), qPrintable(QStringLiteral("portLabel_%1").arg(i)))->text(), QString());
        QCOMPARE(child<QRadioButton>(w.get(), qPrintable(QStringLiteral("ssOption1_%1").arg(i)))->toolTip(),
                 QStringLiteral("Opens %1").arg(QDir::toNativeSeparators(standard(i + 1))));
    }
    QCOMPARE(child<QPushButton>(w.get(), "assignPorts")->text(), QStringLiteral("Assign…"));
}

void FieldWindowTest::chooserListsAssignsAndGivesBack()
{
    auto w = open();
    // Assumes the unit's port is a QtSerialPort; deviceFor takes the option number, 1 to 4.
    auto &port = static_cast<QtSerialPort &>(w->manager().unit.port());
    // Button index 2 is option 3, which is why the chooser opens on option 3.
    child<QRadioButton>(w.get(), "ssOption1_2")->click(); // "Com 3" selected
    QTest::mouseClick(child<QPushButton>(w.get(), "assignPorts"), Qt::LeftButton);
    auto *chooser = w->findChild<PortChooser *>("portChooser");
    QVERIFY(chooser);
    QVERIFY(chooser->isVisible());
    QCOMPARE(chooser->option(), 3);

    auto *table = child<QTableWidget>(chooser, "portTable");
    QCOMPARE(table->rowCount(), 2);
    const QStringList first{"/dev/ttyUSB0", "FT232R USB UART", "FTDI", "A50285BI", "0403", "6001"};
    for (int c = 0; c < 6; ++c)
        QCOMPARE(table->item(0, c)->text(), first[c]);
    QCOMPARE(table->item(1, 5)->text(), QStringLiteral("2303"));

    // The first adapter to the selected option.
    table->selectRow(0);
    QTest::mouseClick(child<QPushButton>(chooser, "assignButton"), Qt::LeftButton);
    // Only the chosen option changes; Com 1 still opens its standard device.
    QCOMPARE(port.deviceFor(3), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(port.deviceFor(1), standard(1));
    QCOMPARE(child<QLabel>(w.get(), "portLabel_2")->text(), QStringLiteral("→ /dev/ttyUSB0 (FT232R USB UART)"));
    QCOMPARE(child<QRadioButton>(w.get(), "ssOption1_2")->toolTip(),
             QStringLiteral("Opens /dev/ttyUSB0 (FT232R USB UART)"));
    QCOMPARE(child<QRadioButton>(w.get(), "ssOption1_2")->text(), QStringLiteral("Com 3"));
    QCOMPARE(w->statusLine()->text(), QStringLiteral("Com 3 now opens /dev/ttyUSB0 (FT232R USB UART)"));
    // Stored under ports/comN/device with N the option number, not the button index.
    QCOMPARE(m_settings->value("ports/com3/device").toString(), QStringLiteral("/dev/ttyUSB0"));

    // Another option picked in the chooser itself.
    child<QComboBox>(chooser, "portOption")->setCurrentIndex(0);
    table->selectRow(1);
    QTest::mouseClick(child<QPushButton>(chooser, "assignButton"), Qt::LeftButton);
    QCOMPARE(port.deviceFor(1), m_ports[1].device);
    QCOMPARE(port.deviceFor(3), QStringLiteral("/dev/ttyUSB0"));

    // "Default": Com 3 opens its standard device again, and is forgotten.
    child<QComboBox>(chooser, "portOption")->setCurrentIndex(2);
    QTest::mouseClick(child<QPushButton>(chooser, "defaultButton"), Qt::LeftButton);
    QCOMPARE(port.deviceFor(3), standard(3));
    QCOMPARE(child<QLabel>(w.get(), "portLabel_2")->text(), QString());
    QCOMPARE(child<QRadioButton>(w.get(), "ssOption1_2")->toolTip(),
             QStringLiteral("Opens %1").arg(QDir::toNativeSeparators(standard(3))));
    QVERIFY(!m_settings->contains("ports/com3/device"));
    QVERIFY(m_settings->contains("ports/com1/device"));

    // No changes while an exchange runs.
    {
        // The Hold lasts to the end of the braces; the last check shows the buttons come back once
        // it is gone.
        Unit::Hold running(w->manager().unit);
        QVERIFY(!child<QPushButton>(w.get(), "assignPorts")->isEnabled());
        QVERIFY(!child<QPushButton>(chooser, "assignButton")->isEnabled());
        QVERIFY(!child<QPushButton>(chooser, "defaultButton")->isEnabled());
    }
    QVERIFY(child<QPushButton>(chooser, "assignButton")->isEnabled());
}

// The chooser asks listPorts again at every "Refresh" and every opening, so the edits to m_ports
// below are what it shows.
void FieldWindowTest::chooserRefreshes()
{
    auto w = open();
    QTest::mouseClick(child<QPushButton>(w.get(), "assignPorts"), Qt::LeftButton);
    auto *chooser = w->findChild<PortChooser *>("portChooser");
    auto *table = child<QTableWidget>(chooser, "portTable");
    QCOMPARE(table->rowCount(), 2);

    // An adapter pulled out: "Refresh" shows it gone.
    m_ports.removeFirst();
    QTest::mouseClick(child<QPushButton>(chooser, "refreshButton"), Qt::LeftButton);
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), m_ports[0].device);

    // None at all: the list says so and there is nothing to assign.
    m_ports.clear();
    QTest::mouseClick(child<QPushButton>(chooser, "refreshButton"), Qt::LeftButton);
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(child<QLabel>(chooser, "noPorts")->isVisible());
    QVERIFY(!child<QPushButton>(chooser, "assignButton")->isEnabled());

    // Opened again, it lists the ports as they are then.
    m_ports = {{"COM7", "USB Serial Port", "FTDI", "X1", 0x0403, 0x6015}};
    // The chooser is expected to be destroyed after closing; QTRY polls, since that may happen
    // later in the event loop.
    chooser->close();
    QTRY_VERIFY(!w->findChild<PortChooser *>("portChooser"));
    QTest::mouseClick(child<QPushButton>(w.get(), "assignPorts"), Qt::LeftButton);
    chooser = w->findChild<PortChooser *>("portChooser");
    QVERIFY(chooser);
    QCOMPARE(child<QTableWidget>(chooser, "portTable")->rowCount(), 1);
    QCOMPARE(child<QTableWidget>(chooser, "portTable")->item(0, 0)->text(), QStringLiteral("COM7"));
}

void FieldWindowTest::chooserTakesADeviceByHand()
{
    auto w = open();
    auto &port = static_cast<QtSerialPort &>(w->manager().unit.port());
    QTest::mouseClick(child<QPushButton>(w.get(), "assignPorts"), Qt::LeftButton);
    auto *chooser = w->findChild<PortChooser *>("portChooser");
    QVERIFY(chooser);
    child<QComboBox>(chooser, "portOption")->setCurrentIndex(1); // Com 2
    // A path that is not there is said, and nothing changes.
    chooser->askDevice = [this] { return m_dir->filePath("no-such-tty"); };
    QTest::mouseClick(child<QPushButton>(chooser, "otherDeviceButton"), Qt::LeftButton);
    QVERIFY(child<QLabel>(chooser, "portNote")->text().contains("does not exist"));
    QCOMPARE(port.deviceFor(2), standard(2));
    // A pseudo-terminal's link, say: assigned, and Com 2 is now the option in use.
    const QString pty = m_dir->filePath("ttyACM0");
    chooser->askDevice = [&] { return pty; };
    QTest::mouseClick(child<QPushButton>(chooser, "otherDeviceButton"), Qt::LeftButton);
    QCOMPARE(port.deviceFor(2), pty);
    QCOMPARE(child<QLabel>(w.get(), "portLabel_1")->text(), QStringLiteral("→ ") + QDir::toNativeSeparators(pty));
    QVERIFY(child<QRadioButton>(w.get(), "ssOption1_1")->isChecked());
    // Assigning by hand also selects the option, so the unit now uses port 2.
    QCOMPARE(w->manager().unit.portNumber, 2);
    QCOMPARE(child<QLabel>(chooser, "portNote")->text(), QString());

    // The last column still reaches the table's right edge after "Refresh".
    auto *table = child<QTableWidget>(chooser, "portTable");
    // Wider than the columns need, so the last section must stretch to fill the rest.
    chooser->resize(1100, 300); // room to spare beyond the columns' contents
    QTest::mouseClick(child<QPushButton>(chooser, "refreshButton"), Qt::LeftButton);
    QHeaderView *header = table->horizontalHeader();
    QVERIFY(header->stretchLastSection());
    // Section 5 is the last of the six; its right edge must meet the viewport's width. QTRY
    // because the layout may settle only after the event loop runs.
    QTRY_COMPARE(header->sectionViewportPosition(5) + header->sectionSize(5), table->viewport()->width());
}

// A command-line mapping beats the stored one for Com 1 in this run only; Com 2 still takes its
// stored device, and nothing is written back.
void FieldWindowTest::commandLinePortWinsForTheRun()
{
    m_settings->setValue("ports/com1/device", "/dev/ttyUSB0");
    m_settings->setValue("ports/com1/description", "FT232R USB UART");
    m_settings->setValue("ports/com2/device", "/dev/ttyUSB0");
    PortNames ports;
    ports.map(1, "/tmp/marvolex");
    auto w = open(ports);
    auto &port = static_cast<QtSerialPort &>(w->manager().unit.port());
    QCOMPARE(port.deviceFor(1), QStringLiteral("/tmp/marvolex"));
    QCOMPARE(port.deviceFor(2), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(child<QLabel>(w.get(), "portLabel_0")->text(),
             QStringLiteral("→ %1").arg(QDir::toNativeSeparators("/tmp/marvolex")));
    // and the stored assignment is still there for the next run
    QCOMPARE(m_settings->value("ports/com1/device").toString(), QStringLiteral("/dev/ttyUSB0"));
}

// Two windows on one settings file: the first is destroyed without close() at the end of the
// braces, and the second must start where it stopped.
void FieldWindowTest::keptAcrossARestart()
{
    // The folder expected from the "Folder" form's "Ok" is "dati" under the temporary folder that
    // init made HOME.
    const QString folder = QDir(m_dir->path()).filePath("dati");
    QSize size;
    {
        auto w = open();
        // a folder chosen with "Folder" and its "Ok"
        QTest::mouseClick(child<QPushButton>(w.get(), "Command10"), Qt::LeftButton);
        auto *form = w->findChild<FolderWindow *>("Form6");
        QVERIFY(form);
        QTest::mouseClick(child<QPushButton>(form, "command3d1"), Qt::LeftButton);
        QCOMPARE(w->manager().downloadFolder, folder);
        QCOMPARE(child<QLabel>(w.get(), "downloadFolder")->text(), QDir::toNativeSeparators(folder));
        QCOMPARE(w->statusLine()->text(), QStringLiteral("Download folder: %1").arg(QDir::toNativeSeparators(folder)));
        // an adapter on Com 2
        QTest::mouseClick(child<QPushButton>(w.get(), "assignPorts"), Qt::LeftButton);
        auto *chooser = w->findChild<PortChooser *>("portChooser");
        child<QComboBox>(chooser, "portOption")->setCurrentIndex(1);
        child<QTableWidget>(chooser, "portTable")->selectRow(1);
        QTest::mouseClick(child<QPushButton>(chooser, "assignButton"), Qt::LeftButton);
        // block 3 on the header tab, block 7 on the download tab
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(child<QPushButton>(w.get(), "sscommand10"), Qt::LeftButton);
        for (int i = 0; i < 6; ++i)
            QTest::mouseClick(child<QPushButton>(w.get(), "Command1"), Qt::LeftButton);
        QCOMPARE(w->manager().field(EditorField::block), QStringLiteral("03"));
        QCOMPARE(w->manager().field(EditorField::downloadBlock), QStringLiteral("07"));
        w->resize(700, 480);
        // QTRY because the window system may apply the new size only later; the size is kept to
        // compare after the restart.
        QTRY_COMPARE(w->size(), QSize(700, 480));
        size = w->size();
        // The window goes as at the end of a run (closing it would also end
        // the test's event loops for good).
    }

    auto w = open();
    Manager &m = w->manager();
    QCOMPARE(m.downloadFolder, folder);
    QVERIFY(child<QPushButton>(w.get(), "command3d1")->isEnabled()); // ready for "Ok" at once
    QCOMPARE(child<QLabel>(w.get(), "downloadFolder")->text(), QDir::toNativeSeparators(folder));
    QCOMPARE(static_cast<QtSerialPort &>(m.unit.port()).deviceFor(2), m_ports[1].device);
    QCOMPARE(child<QLabel>(w.get(), "portLabel_1")->text(),
             QStringLiteral("→ %1 (USB-serial adapter)").arg(QDir::toNativeSeparators(m_ports[1].device)));
    // The selected option is not kept: a start is always on Com 1, while the Com 2 assignment is.
    QVERIFY(child<QRadioButton>(w.get(), "ssOption1_0")->isChecked()); // the start is on Com 1 as ever
    QCOMPARE(m.unit.portNumber, 1);
    QCOMPARE(m.editor.currentBlock, 3);
    QCOMPARE(m.field(EditorField::block), QStringLiteral("03"));
    // The header file is rewritten with defaults at each start, so block 3 shows that default
    // client.
    QCOMPARE(m.field(EditorField::client), QStringLiteral("CLIENT 3"));
    QCOMPARE(m.field(EditorField::downloadBlock), QStringLiteral("07"));
    QCOMPARE(m.editor.downloadBlock, 7);
    // "+" goes on from there
    QTest::mouseClick(child<QPushButton>(w.get(), "Command1"), Qt::LeftButton);
    QCOMPARE(m.field(EditorField::downloadBlock), QStringLiteral("08"));
    // the header file is rewritten with defaults at every start, as ever
    QCOMPARE(QFile(m_dir->filePath("intestazione")).size(), 2310);

    // Opened while the second window still exists; the geometry it restores is the one kept from
    // the first window.
    auto restored = open();
    QVERIFY(restored->restoreWindowGeometry());
    QTRY_COMPARE(restored->size(), size);
}

// Each stored value is unusable: the folder is deleted after being stored, /dev/ttyUSB9 is not in
// m_ports, and the blocks are 45 and "x". Each falls back to what a first start gives.
void FieldWindowTest::goneThingsAreNotRestored()
{
    const QString folder = QDir(m_dir->path()).filePath("gone");
    QDir().mkpath(folder);
    m_settings->setValue("download/folder", folder);
    m_settings->setValue("ports/com1/device", "/dev/ttyUSB9");
    m_settings->setValue("header/block", 45);
    m_settings->setValue("download/block", "x");
    QDir(folder).removeRecursively();

    auto w = open();
    Manager &m = w->manager();
    QVERIFY(m.downloadFolder.isEmpty());
    QVERIFY(!child<QPushButton>(w.get(), "command3d1")->isEnabled());
    QCOMPARE(static_cast<QtSerialPort &>(m.unit.port()).deviceFor(1), standard(1));
    // The label names the missing device instead of staying blank, and its setting is not removed.
    QCOMPARE(child<QLabel>(w.get(), "portLabel_0")->text(), QStringLiteral("(/dev/ttyUSB9 not found)"));
    QCOMPARE(m.field(EditorField::block), QStringLiteral("01"));
    QCOMPARE(m.field(EditorField::downloadBlock), QStringLiteral("01"));
    // still kept for a run where the adapter is back
    QCOMPARE(m_settings->value("ports/com1/device").toString(), QStringLiteral("/dev/ttyUSB9"));
}

// Columns: the button pressed, what openUrl reports, how many URLs are asked for, and whether the
// guide window shows. "Help" opens the guide only when the manual fails to open; "Guide" never
// asks for a URL.
void FieldWindowTest::helpFallsBackToTheGuide_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("urlOpens");
    QTest::addColumn<int>("urlsAsked");
    QTest::addColumn<bool>("guideShown");
    QTest::newRow("Help, manual opens") << "Command12" << true << 1 << false;
    QTest::newRow("Help, manual cannot open") << "Command12" << false << 1 << true;
    QTest::newRow("Guide") << "guideButton" << true << 0 << true;
}

void FieldWindowTest::helpFallsBackToTheGuide()
{
    QFETCH(QString, button);
    QFETCH(bool, urlOpens);
    QFETCH(int, urlsAsked);
    QFETCH(bool, guideShown);
    m_urlOpens = urlOpens;
    auto w = open();
    QTest::mouseClick(child<QPushButton>(w.get(), qPrintable(button)), Qt::LeftButton);
    QCOMPARE(m_urls.size(), urlsAsked);
    if (urlsAsked)
        QVERIFY(m_urls[0].toString().endsWith("/manuals/MARVOLEXmanuale.pdf"));
    auto *help = w->findChild<HelpWindow *>("helpWindow");
    QCOMPARE(help && help->isVisible(), guideShown);
    if (!guideShown)
        return;
    const QString guide = help->browser()->toPlainText();
    // Each heading must appear in the guide's plain text; QVERIFY2 names the first one missing.
    for (const char *part : {"The three tabs", "The download in five steps", "The serial port", "Assign",
                             "The survey archive", "Surveys", "marvolex-cli surveys", "The survey view",
                             "quality check", "baseline", "Tubes, levels, corrections and the team archive",
                             "Tube window", "alert", "rate alarm", "stable range", "Exclude / include",
                             "Team archive…", "Sync with team archive", "~/.pgpass", "Ctrl+Tab", "Ctrl+PgDown"})
        QVERIFY2(guide.contains(QString::fromUtf8(part)), part);
}

// Alt shortcuts reach only the active window, hence the wait for activation first.
void FieldWindowTest::altLettersAndEscape()
{
    auto w = open();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // The captions stay as they were; Alt+letter presses the button.
    QCOMPARE(child<QPushButton>(w.get(), "Command3")->text(), QStringLiteral(" Read Block"));
    QCOMPARE(child<QPushButton>(w.get(), "Command10")->text(), QStringLiteral("Folder"));
    QCOMPARE(child<QPushButton>(w.get(), "Command10")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F));
    QTest::keyClick(w.get(), Qt::Key_G, Qt::AltModifier);
    // The button is pressed as by the mouse, after its short press animation.
    QTRY_VERIFY(w->findChild<HelpWindow *>("helpWindow") && w->findChild<HelpWindow *>("helpWindow")->isVisible());
    // A QPointer because Escape may delete the help window, and the check below must then see null
    // rather than freed memory.
    QPointer<HelpWindow> help = w->findChild<HelpWindow *>("helpWindow");
    help->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help, Qt::Key_Escape);
    QTRY_VERIFY(help.isNull() || !help->isVisible());
}

QTEST_MAIN(FieldWindowTest)
#include "tst_fieldwindow.moc"
