// The serial-port list that "Assign…" shows and `marvolex-cli ports` prints.

#include "link/portlist.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Checks the text `portTable` prints and the label and presence helpers against fixed entries,
// then runs the command-line tool and compares its output with the same table built in this
// process.
class PortListTest : public QObject
{
    Q_OBJECT

private slots:
    void tableLinesUpTheColumns();
    void noPortsSaysSo();
    void labelAndPresence_data();
    void labelAndPresence();
    void cliPrintsTheSystemsList();
};

void PortListTest::tableLinesUpTheColumns()
{
    // Each entry gives the table's columns in order: device, description, manufacturer, serial,
    // then VID and PID, where -1 leaves the VID:PID cell blank.
    const QList<PortEntry> entries{
        {"/dev/ttyS0", "", "", "", -1, -1},
        {"/dev/ttyUSB0", "FT232R USB UART", "FTDI", "A50285BI", 0x0403, 0x6001},
        {"COM12", "Prolific USB-to-Serial", "Prolific", "", 0x67b, 0x2303},
    };
    const QStringList lines = portTable(entries).split(u'\n');
    QCOMPARE(lines.size(), 5); // heading, three ports, and the final newline
    QCOMPARE(lines[4], QString());
    // Each column is as wide as its widest cell plus two spaces: DEVICE pads to 14, the 12
    // characters of "/dev/ttyUSB0" plus 2, and DESCRIPTION pads to 24, the 22 of "Prolific
    // USB-to-Serial" plus 2.
    QCOMPARE(lines[0], QStringLiteral("DEVICE        DESCRIPTION             MANUFACTURER  SERIAL    VID:PID"));
    // A row with only a device has no trailing padding after it.
    QCOMPARE(lines[1], QStringLiteral("/dev/ttyS0"));
    QCOMPARE(lines[2], QStringLiteral("/dev/ttyUSB0  FT232R USB UART         FTDI          A50285BI  0403:6001"));
    // The empty serial still takes its column's width, so VID:PID stays aligned, and 0x67b prints
    // as four lowercase hex digits, "067b".
    QCOMPARE(lines[3], QStringLiteral("COM12         Prolific USB-to-Serial  Prolific                067b:2303"));
}

void PortListTest::noPortsSaysSo()
{
    // With no entries there is no heading, just this one line, still ending in a newline.
    QCOMPARE(portTable({}), QStringLiteral("No serial ports found.\n"));
}

// The label is the device alone when the description is empty, otherwise "device (description)".
// Presence is checked against the two entries listed in the test, and the third row's device is in
// neither.
void PortListTest::labelAndPresence_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("present");
    QTest::newRow("listed, described") << "/dev/ttyUSB0" << "FT232R USB UART"
                                       << "/dev/ttyUSB0 (FT232R USB UART)" << true;
    QTest::newRow("listed, no description") << "COM3" << "" << "COM3" << true;
    QTest::newRow("not listed, no such file") << "/dev/ttyUSB7" << "" << "/dev/ttyUSB7" << false;
}

void PortListTest::labelAndPresence()
{
    QFETCH(QString, device);
    QFETCH(QString, description);
    QFETCH(QString, label);
    QFETCH(bool, present);
    const QList<PortEntry> listed{{"/dev/ttyUSB0", "FT232R USB UART", "", "", -1, -1},
                                  {"COM3", "", "", "", -1, -1}};
    QCOMPARE(portLabel(device, description), label);
    QCOMPARE(portPresent(device, listed), present);
}

// MARVOLEX_CLI_PATH is supplied at build time. Both sides read this machine's port list, so the
// test holds whatever ports exist, and stderr must stay empty.
void PortListTest::cliPrintsTheSystemsList()
{
    // Whatever ports this machine has: the same table, and nothing else.
    QProcess p;
    p.start(QStringLiteral(MARVOLEX_CLI_PATH), {QStringLiteral("ports")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(p.readAllStandardOutput()), portTable(availablePortEntries()));
    QCOMPARE(p.readAllStandardError(), QByteArray());
}

QTEST_MAIN(PortListTest)
#include "tst_portlist.moc"
