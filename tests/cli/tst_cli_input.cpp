// marvolex-cli refusing what it is given: the command line, block numbers,
// clock values, folders and header files. Whatever it refuses, it refuses
// before a byte goes to the unit and before a file changes.

#include "clirun.h"
#include "simprocess.h"

#include "core/blockheader.h"
#include "core/headerfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Runs marvolex-cli on bad command lines, block numbers, clock values, output folders and header
// files, and checks that each is refused with its message and, except for help, version and the
// headers table, with status 2. One simulator, started once in initTestCase, serves every row;
// each run gets its device through --port, and an empty receivedBeforeMark(m_sim) is taken as
// nothing having reached the unit. Qt Test runs the slots in declaration order, so commandLine
// sees no header file in m_dir before badInputSendsNothing writes one there. The header-file tests
// that create, damage or misplace the file use a QTemporaryDir of their own.
class CliInputTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();
    void badInputSendsNothing_data();
    void badInputSendsNothing();
    void missingHeaderFileIsCreatedWithDefaults();
    void existingHeaderFileIsNeverRewritten();
    void damagedHeaderFileIsNotUsed();
    void unusableHeaderFilePath();

private:
    // The same path in the shared folder for every test, so a header file written by one row is
    // still there for the next.
    QString headerPath() const { return m_dir.filePath(QStringLiteral("intestazione")); }
    // QVERIFY returns only from this helper on failure, so the calling test goes on after a failed
    // write.
    void writeDefaults() const { QVERIFY(HeaderFile(headerPath()).writeDefaults()); }

    QTemporaryDir m_dir;
    // Lives for the whole test case; rows do not start their own unit.
    SimProcess m_sim;
};

void CliInputTest::initTestCase()
{
    // initTestCase runs once before every other slot, so a failure here fails them all.
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_sim.start(), "the simulator did not start");
}

void CliInputTest::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // Matched as a substring: in err for refused command lines, in out for help.
    const QString usage = QStringLiteral("Usage: marvolex-cli [OPTIONS] COMMAND [ARGUMENTS]");
    QTest::newRow("no command") << QStringList{} << 2 << QString() << usage;
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << QString()
                                     << "unknown command \"frobnicate\"\n" + usage;
    QTest::newRow("unknown option") << QStringList{"--speed", "9600", "read-clock"} << 2
                                    << QString() << "unknown option \"--speed\"\n" + usage;
    QTest::newRow("missing operand") << QStringList{"download", "2"} << 2 << QString()
                                     << "download takes BLOCK FOLDER\n" + usage;
    QTest::newRow("extra operand") << QStringList{"total-reset", "5"} << 2 << QString()
                                   << "total-reset takes no arguments\n" + usage;
    QTest::newRow("port without device") << QStringList{"read-clock", "--port"} << 2 << QString()
                                         << "--port needs a DEVICE\n" + usage;
    // Only this fragment of the message is checked, not the rest of the line.
    QTest::newRow("bad port number") << QStringList{"--port", "7=/dev/null", "read-clock"} << 2
                                     << QString() << "n from 1 to 4";
    QTest::newRow("help") << QStringList{"--help"} << 0 << usage << QString();
    // -h after a command still prints the usage and exits 0 without running the command.
    QTest::newRow("help wins over a command") << QStringList{"download", "-h"} << 0 << usage << QString();
    // The literal and the MARVOLEX_VERSION macro join at compile time into one string.
    QTest::newRow("version") << QStringList{"--version"} << 0 << "marvolex-cli " MARVOLEX_VERSION "\n"
                             << QString();
}

void CliInputTest::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // Header file and port come first, so in "port without device" the trailing --port is the one
    // left without a DEVICE.
    const CliResult r = runCli(QStringList{"--header-file", headerPath(), "--port", m_sim.device()} + args);
    QVERIFY2(r.status == status, qPrintable(r.describe()));
    // An empty expectation means the stream must be empty, not merely unchecked.
    if (out.isEmpty())
        QVERIFY2(r.out.isEmpty(), qPrintable(r.describe()));
    else
        QVERIFY2(r.out.contains(out.toLocal8Bit()), qPrintable(r.describe()));
    if (err.isEmpty())
        QVERIFY2(r.err.isEmpty(), qPrintable(r.describe()));
    else
        QVERIFY2(r.err.contains(err.toLocal8Bit()), qPrintable(r.describe()));
    // Every refused command line must also point to --help.
    if (status == 2)
        QVERIFY(r.err.contains("Try 'marvolex-cli --help'."));
    // Only the bare --help row checks that each command appears with its arguments.
    if (args == QStringList{"--help"}) {
        for (const char *command : {"download BLOCK FOLDER", "read-block BLOCK", "read-all", "set-block BLOCK",
                                    "set-all", "reset-block BLOCK", "total-reset", "read-clock",
                                    "write-clock YYMMDDhhmmss|now", "write-delay N", "reset-gz", "headers"})
            QVERIFY2(r.out.contains(command), command);
    }
    // Holds only because this slot runs before badInputSendsNothing writes the file into the
    // shared folder.
    QVERIFY(!QFile::exists(headerPath()));
    QCOMPARE(receivedBeforeMark(m_sim), QByteArray());
}

void CliInputTest::badInputSendsNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    const QString incorrect = QStringLiteral("Attention: Incorrect block number");
    const QString insert = QStringLiteral("Attention: Insert block number");
    const QString clock = QStringLiteral("Attention: Incorrect clock value");
    const QString out = m_dir.filePath(QStringLiteral("out"));
    // Blocks run from 1 to 30: 0 and 31 fall just outside.
    QTest::newRow("download 0") << QStringList{"download", "0", out} << incorrect;
    QTest::newRow("download 31") << QStringList{"download", "31", out} << incorrect;
    // 100 is refused outright rather than being cut down to its first two digits.
    QTest::newRow("download 100 (not cut to 10)") << QStringList{"download", "100", out} << incorrect;
    // Empty or blank operands give the "Insert" message; letters or trailing junk give
    // "Incorrect".
    QTest::newRow("download empty") << QStringList{"download", "", out} << insert;
    QTest::newRow("download blanks") << QStringList{"download", "  ", out} << insert;
    QTest::newRow("download letters") << QStringList{"download", "ab", out} << incorrect;
    QTest::newRow("read-block 31") << QStringList{"read-block", "31"} << incorrect;
    QTest::newRow("read-block -1") << QStringList{"read-block", "-1"} << incorrect;
    QTest::newRow("set-block 0") << QStringList{"set-block", "0"} << incorrect;
    QTest::newRow("set-block 5x") << QStringList{"set-block", "5x"} << incorrect;
    QTest::newRow("reset-block 300") << QStringList{"reset-block", "300"} << incorrect;
    QTest::newRow("reset-block empty") << QStringList{"reset-block", ""} << insert;
    QTest::newRow("clock too short") << QStringList{"write-clock", "2405131045"} << clock;
    QTest::newRow("clock month 13") << QStringList{"write-clock", "241305104507"} << clock;
    // Each field is in range, so only a calendar check refuses 30 February.
    QTest::newRow("clock 30 February") << QStringList{"write-clock", "240230104507"} << clock;
    QTest::newRow("clock 24 hours") << QStringList{"write-clock", "240513244507"} << clock;
    QTest::newRow("clock not digits") << QStringList{"write-clock", "24-05-13 10:45"} << clock;
    // afile is made a plain file below before the run, so it cannot be used as the download
    // FOLDER.
    QTest::newRow("download into a file") << QStringList{"download", "2", m_dir.filePath("afile")}
                                          << QStringLiteral("cannot be created");
}

void CliInputTest::badInputSendsNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);

    writeDefaults();
    QFile file(m_dir.filePath("afile"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QByteArray before = fileBytes(headerPath());

    // Options come after the operands here, and --yes is given so that no confirmation is what
    // stops the run.
    const CliResult r = runCli(args + QStringList{"--yes", "--header-file", headerPath(), "--port", m_sim.device()});
    QVERIFY2(r.status == 2, qPrintable(r.describe()));
    QVERIFY2(r.err.contains(message.toLocal8Bit()), qPrintable(r.describe()));
    QVERIFY2(r.out.isEmpty(), qPrintable(r.describe()));

    QCOMPARE(receivedBeforeMark(m_sim), QByteArray());
    // The refusal comes before the port is even opened.
    QVERIFY(!m_sim.notes().contains(QStringLiteral("port opened")));
    QCOMPARE(fileBytes(headerPath()), before);
    // A refused download must not leave its output folder behind.
    QVERIFY(!QFileInfo::exists(m_dir.filePath("out")));
}

void CliInputTest::missingHeaderFileIsCreatedWithDefaults()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("intestazione"));
    // headers needs no --port: it only reads or creates the header file.
    const CliResult r = runCli({"headers", "--header-file", path});
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    QVERIFY2(r.err.contains("created the header file"), qPrintable(r.describe()));

    QByteArray expected;
    // The fresh file is the 30 default records for blocks 1 to 30, back to back.
    for (int n = 1; n <= 30; ++n)
        expected += defaultHeader(n).record();
    QCOMPARE(fileBytes(path), expected);

    const QList<QByteArray> lines = r.out.split('\n');
    // Split on '\n', the final line end leaves an empty 32nd piece.
    QCOMPARE(lines.size(), 32); // title, 30 rows, nothing after the last line end
    QCOMPARE(lines[0].simplified(), QByteArray("block client site tubeNo depth step guidesNo north readoutNo date time"));
    QCOMPARE(lines[1], QByteArray("01     CLIENT 1  SITE0000  T       0000   1     2         +000   00         DDMMYY  hhmmss"));
    QVERIFY(lines[30].startsWith("30     CLIENT30  SITE0000"));
    QVERIFY(lines[31].isEmpty());

    // --quiet keeps the table and drops the note.
    QFile::remove(path);
    const CliResult quiet = runCli({"headers", "-q", "--header-file", path});
    QVERIFY2(quiet.status == 0 && quiet.err.isEmpty(), qPrintable(quiet.describe()));
    QCOMPARE(quiet.out, r.out);
}

void CliInputTest::existingHeaderFileIsNeverRewritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("intestazione"));
    QVERIFY(HeaderFile(path).writeDefaults());
    BlockHeader h = defaultHeader(7);
    h.setValue(BlockHeader::client, "ACME SP ");
    // The control byte is stored as it is; the table shows it through bytesToText.
    h.setValue(BlockHeader::site, "NORTH\x01DM");   // a control byte, kept as it is
    h.setValue(BlockHeader::date, "130524  ");
    QVERIFY(HeaderFile(path).write(7, h));
    const QByteArray before = fileBytes(path);

    const CliResult r = runCli({"headers", "--header-file", path});
    QVERIFY2(r.status == 0 && r.err.isEmpty(), qPrintable(r.describe()));
    const QList<QByteArray> lines = r.out.split('\n');
    QVERIFY(lines[7].startsWith("07     ACME SP   "));
    QVERIFY(lines[7].contains(bytesToText("NORTH\x01DM").toLocal8Bit()));
    QVERIFY(lines[7].contains(" 130524 "));
    // Printing the table must leave the file byte for byte as it was.
    QCOMPARE(fileBytes(path), before);
}

void CliInputTest::damagedHeaderFileIsNotUsed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("intestazione"));
    QVERIFY(HeaderFile(path).writeDefaults());
    {
        QFile f(path);
        // With 30 records written, this keeps ten whole ones plus 20 bytes of the eleventh.
        QVERIFY(f.resize(10 * BlockHeader::size + 20)); // ten records and a piece of the eleventh
    }
    const QByteArray before = fileBytes(path);

    const CliResult table = runCli({"headers", "--header-file", path});
    QCOMPARE(table.status, 2);
    // Eleven line ends: the title and the ten intact records, printed before the refusal with
    // status 2.
    QCOMPARE(table.out.count('\n'), 11);
    QVERIFY2(table.err.contains("record 11 of the header file"), qPrintable(table.describe()));

    // Programming from it would send blanks for the lost records: refused.
    for (const QStringList &args : {QStringList{"set-block", "3"}, QStringList{"set-all"}, QStringList{"reset-gz"}}) {
        const CliResult r = runCli(args + QStringList{"--yes", "--header-file", path, "--port", m_sim.device()});
        QVERIFY2(r.status == 2, qPrintable(args.join(' ') + ": " + r.describe()));
        QVERIFY2(r.err.contains("cannot be read"), qPrintable(r.describe()));
    }
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(receivedBeforeMark(m_sim), QByteArray());
}

void CliInputTest::unusableHeaderFilePath()
{
    QTemporaryDir dir;
    // The parent folder "missing" does not exist, and the program must not create it.
    const QString inMissingFolder = QDir(dir.filePath("missing")).filePath("intestazione");
    CliResult r = runCli({"headers", "--header-file", inMissingFolder});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("cannot be written"), qPrintable(r.describe()));
    QVERIFY(!QFileInfo::exists(dir.filePath("missing")));

    // A folder given as the header file is refused before anything is sent.
    r = runCli({"set-all", "--yes", "--header-file", dir.path(), "--port", m_sim.device()});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("is a folder"), qPrintable(r.describe()));

    // a named pipe would block the first read for ever
    const QString pipe = dir.filePath("pipe");
    // A FIFO with nobody writing would block an open for reading, so it must be refused by its
    // file type.
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    r = runCli({"set-all", "--yes", "--header-file", pipe, "--port", m_sim.device()});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("is not a regular file"), qPrintable(r.describe()));
    QCOMPARE(receivedBeforeMark(m_sim), QByteArray());
}

QTEST_GUILESS_MAIN(CliInputTest)
#include "tst_cli_input.moc"
