// Every command of marvolex-cli against the simulated unit: exit status,
// output, and what went over the line as the simulator logged it.

#include "clitest.h"

#include "core/blockheader.h"
#include "core/headerfile.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Each slot starts its own simulated unit, runs the command-line program against it as a separate
// process and checks the exit status, the output and the commands the simulator logged.
class CliUnitTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every slot, so each test gets a new directory and a header file
    // holding only the defaults.
    void init();

    void download();
    void downloadWithSkippedLines();
    void downloadWithFaultsThatClear();
    void downloadProgressOnTerminal();
    void readBlock();
    void readAll();
    void setBlock();
    void setAll();
    void resetBlock();
    void totalReset();
    void readClock();
    void writeClock();
    void writeClockNow();
    // Rows for writeDelay: the value typed, the expected exit status and the one command expected
    // on the line, left empty when the value is refused.
    void writeDelay_data();
    void writeDelay();
    void resetZeroGain();

private:
    // The unit's pauses on a fast tick, but for Set Block, which keeps the
    // program's own 100 ms tick from end to end.
    CliResult run(const SimProcess &sim, const QStringList &args, bool realTick = false) const
    {
        // The variable stays in this process's environment between calls, so it is set or cleared
        // on every run; without the unset, a Set Block run after a fast-tick run would still see 5
        // ms.
        if (realTick)
            qunsetenv("MARVOLEX_TEST_PAUSE_TICK_MS");
        else
            qputenv("MARVOLEX_TEST_PAUSE_TICK_MS", "5");
        // The global options go before the command's own arguments, so every run reads and writes
        // this test's header file and talks only to the given simulator.
        return runCli(QStringList{"--header-file", m_header, "--port", sim.device()} + args);
    }

    // Replaced in each init; the previous directory is removed when its QTemporaryDir is
    // destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Passed with --header-file on every run; several tests compare its bytes before and after a
    // command.
    QString m_header;
};

void CliUnitTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_header = m_dir->filePath(QStringLiteral("intestazione"));
    // The file starts as the 30 default records, which readBlock and totalReset compare against
    // byte for byte.
    QVERIFY(HeaderFile(m_header).writeDefaults());
}

void CliUnitTest::download()
{
    START_SIM(sim);
    // A folder that does not exist yet, two levels deep.
    const QString out = QDir(m_dir->filePath("survey")).filePath("north dam");
    const CliResult r = run(sim, {"download", "2", out});
    CHECK_RUN(r, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.describe())); // no progress when not on a terminal

    // The stem joins block 2's client, site, tube and readout number as the unit stores them (see
    // row 02 in readAll), padding kept, so "ACME SP " gives "ACME SP -".
    const QString stem = QDir(out).filePath(QStringLiteral("ACME SP -NORTHDAM-I-07-01-"));
    // SkipEmptyParts drops the empty piece after the final newline, so takeLast below gets the
    // archive line.
    QStringList printed = QString::fromLocal8Bit(r.out).split(u'\n', Qt::SkipEmptyParts);
    // The last line names the survey in the archive, the others the files.
    QVERIFY2(!printed.isEmpty() && printed.takeLast().startsWith(QStringLiteral("archived as survey ")),
             qPrintable(r.describe()));
    QVERIFY2(printed.contains(stem + "dat.dat"), qPrintable(r.describe()));
    QVERIFY2(printed.contains(stem + "num.dat"), qPrintable(r.describe()));
    // Every line left must be a file that exists directly in the new folder, so nothing else is
    // printed between the paths.
    for (const QString &path : printed) {
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(out).absolutePath());
    }
    // 19 header lines of 42 bytes; the 240 lines, a blank one and the title, 113 bytes each.
    QCOMPARE(QFileInfo(stem + "dat.dat").size(), 19 * 42);
    QCOMPARE(QFileInfo(stem + "num.dat").size(), 242 * 113);

    // Ten header lines, then 240 reading lines of page 01, each read once.
    const QStringList reads = notesStarting(sim, "read ");
    QCOMPARE(reads.size(), 250);
    // Reading lines run from 01100 to 01FF0 in steps of 10 hex: (0x1FF0 - 0x1100) / 0x10 + 1 =
    // 240, which with the ten header reads gives 250.
    QCOMPARE(reads.first(), QStringLiteral("read 01000"));
    QCOMPARE(reads[10], QStringLiteral("read 01100"));
    QCOMPARE(reads.last(), QStringLiteral("read 01FF0"));
}

void CliUnitTest::downloadWithSkippedLines()
{
    // Header line 50 and a reading line never come as 16 hex pairs; the
    // wake-ups for reading line 144 (01A00) are answered "?" each time.
    START_SIM(sim, "--bad-hex", "01050", "--bad-hex", "01230", "--wake-reply-at", "159=?",
              "--wake-reply-at", "160=?", "--wake-reply-at", "161=?");
    const QString out = m_dir->filePath("out");
    const CliResult r = run(sim, {"download", "02", out});
    // Status 1 marks a survey written and archived but incomplete, as opposed to 0 for a full one
    // or 2 for a refused command.
    CHECK_RUN(r, 1);
    QVERIFY2(r.err.startsWith("Attention: the survey is incomplete: 1 of 10 header lines and 2 of 240 "
                              "reading lines were not read\n"
                              "Missing depths (m): 140.5, 78.0\n"
                              "Nothing was replaced; written as BLOCK02-dat-incomplete.dat, "
                              "datiram-incomplete.dat, BLOCK02-num-incomplete.dat\n"),
             qPrintable(r.describe()));
    // The message above has exactly three newlines, so this count proves nothing follows it on
    // standard error.
    QCOMPARE(r.err.count('\n'), 3);
    QVERIFY2(!r.out.isEmpty(), qPrintable(r.describe())); // the files written are still listed
    // The files, then the survey in the archive, flagged incomplete there.
    QList<QByteArray> printed = r.out.split('\n');
    // QByteArray::split keeps empty pieces, unlike the SkipEmptyParts split in download, so the
    // trailing one is removed by hand.
    printed.removeAll(QByteArray());
    QVERIFY2(!printed.isEmpty() && printed.takeLast().startsWith("archived as survey "), qPrintable(r.describe()));
    // The listed paths exist even though they carry the -incomplete names from the message.
    for (const QByteArray &path : printed)
        QVERIFY2(QFileInfo::exists(QString::fromLocal8Bit(path)), path.constData());
    // Two read three times, one never.
    QCOMPARE(notesStarting(sim, "read ").size(), 250 + 2 * 2 - 1);
}

void CliUnitTest::downloadWithFaultsThatClear()
{
    // The same lines fail once or twice each, then come: the files are those
    // of a clean line, byte for byte, and the exit status says done.
    const QString clean = m_dir->filePath("clean");
    {
        // The braces end the first simulator before the faulty one starts, and let the name sim be
        // declared again below.
        START_SIM(sim);
        CHECK_RUN(run(sim, {"download", "2", clean}), 0);
    }
    // Each fault clears: a wrong wake-up reply once, bad hex twice, then the lines arrive as on
    // the clean run.
    START_SIM(sim, "--wake-reply-for", "01050=?", "--bad-hex", "01230x2", "--wake-reply-for", "01A00=!!");
    const QString out = m_dir->filePath("faulty");
    const CliResult r = run(sim, {"download", "2", out});
    CHECK_RUN(r, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.describe()));
    // The three files of the clean run are the reference; the faulty run must produce the same
    // names and the same bytes.
    const QStringList names = QDir(clean).entryList(QDir::Files);
    QCOMPARE(names.size(), 3);
    QCOMPARE(QDir(out).entryList(QDir::Files), names);
    for (const QString &name : names) {
        QFile a(QDir(clean).filePath(name)), b(QDir(out).filePath(name));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY2(a.readAll() == b.readAll(), qPrintable(name));
    }
    // Only the line sent twice as bad hex is read again, 250 + 2 = 252; a wrong wake-up reply adds
    // no read of its own, as in downloadWithSkippedLines.
    QCOMPARE(notesStarting(sim, "read ").size(), 250 + 2);
}

void CliUnitTest::downloadProgressOnTerminal()
{
    START_SIM(sim);
    const QString out = m_dir->filePath("out");
    const QStringList args{"--header-file", m_header, "--port", sim.device(), "download", "4", out};
    // The screen capture holds what a terminal would show, apart from the standard output kept in
    // shown.result.
    const TerminalRun shown = runCliOnTerminal(args);
    CHECK_RUN(shown.result, 0);
    // Block 4: 50.5 m in steps of 0.5 m, 101 lines.
    QVERIFY2(shown.screen.contains("\rlines 101/101"), shown.screen.constData());
    // Progress redraws one line with carriage returns, from 1/101 up to 101/101, and the newline
    // checked next ends it so later output starts on a fresh line.
    QVERIFY(shown.screen.contains("\rlines 1/101"));
    QVERIFY(shown.screen.endsWith("\n"));

    const TerminalRun quiet = runCliOnTerminal(args + QStringList{"--quiet"});
    CHECK_RUN(quiet.result, 0);
    QVERIFY2(quiet.screen.isEmpty(), quiet.screen.constData());
    // The same files; the survey is archived once.
    auto files = [](const QByteArray &out) {
        QList<QByteArray> lines = out.split('\n');
        return lines.mid(0, lines.size() - 2);
    };
    QCOMPARE(files(quiet.result.out), files(shown.result.out));
    // Three file lines come first; the second download of the same block finds the survey already
    // in the archive instead of adding it again.
    QVERIFY(shown.result.out.split('\n').value(3).startsWith("archived as survey "));
    QVERIFY(quiet.result.out.split('\n').value(3).startsWith("already archived as survey "));
}

void CliUnitTest::readBlock()
{
    START_SIM(sim);
    const CliResult r = run(sim, {"read-block", "3"});
    CHECK_RUN(r, 0);
    // Field values print exactly as stored, trailing padding included.
    QCOMPARE(r.out, QByteArray("client: GEO LAB \n"
                               "site: PIER 12 \n"
                               "tubeNo: T 12\n"
                               "depth: 0505\n"
                               "step: 1\n"
                               "guidesNo: 4\n"
                               "north: -090\n"
                               "readoutNo: 02\n"
                               "date: 140524\n"
                               "time: 091500\n"));
    QVERIFY2(r.err.isEmpty(), qPrintable(r.describe()));
    // Only the ten header lines of the block are read, no reading lines.
    const QStringList reads = notesStarting(sim, "read ");
    QCOMPARE(reads, (QStringList{"read 02000", "read 02010", "read 02020", "read 02030", "read 02040",
                                 "read 02050", "read 02060", "read 02070", "read 02080", "read 02090"}));
    QByteArray defaults;
    for (int n = 1; n <= 30; ++n)
        defaults += defaultHeader(n).record();
    // read-block leaves the header file as init wrote it.
    QCOMPARE(fileBytes(m_header), defaults);
}

void CliUnitTest::readAll()
{
    START_SIM(sim);
    const CliResult r = run(sim, {"read-all"});
    CHECK_RUN(r, 0);
    const QList<QByteArray> lines = r.out.split('\n');
    // A column header, the 30 block rows and the empty piece after the final newline.
    QCOMPARE(lines.size(), 32);
    QVERIFY(lines[1].startsWith("01     CLIENT 1  SITE0000  T       0000"));
    QVERIFY2(lines[2].startsWith("02     ACME SP   NORTHDAM  I-07    1500   0     4         +045   01         130524  104507"),
             lines[2].constData());
    QVERIFY(lines[3].startsWith("03     GEO LAB   PIER 12   T 12    0505   1     4         -090"));
    QVERIFY(lines[30].startsWith("30     CLIENT30"));
    // 30 blocks of ten header lines each, 300 reads, and no reading lines.
    QCOMPARE(notesStarting(sim, "read ").size(), 300);

    // The header file holds the unit's headers now.
    BlockHeader h;
    // read-all stores what it read into the header file, so record 3 now carries the unit's
    // fields.
    QVERIFY(HeaderFile(m_header).read(3, h));
    QCOMPARE(h.value(BlockHeader::client), QByteArray("GEO LAB "));
    QCOMPARE(h.value(BlockHeader::site), QByteArray("PIER 12 "));
    QCOMPARE(h.value(BlockHeader::depth), QByteArray("0505"));
    QCOMPARE(h.value(BlockHeader::date).left(6), QByteArray("140524"));
    QCOMPARE(h.value(BlockHeader::gain1), QByteArray("+1.0000"));
    // headers prints the same table from the file.
    const CliResult table = runCli({"headers", "--header-file", m_header});
    CHECK_RUN(table, 0);
    QCOMPARE(table.out, r.out);
}

void CliUnitTest::setBlock()
{
    BlockHeader h = defaultHeader(16);
    // The fields are 8+8+4+4+1+1+4+2+6+6 = 44 bytes; the mid() offsets below cut them in that
    // order, e.g. tubeNo at 16 for 4 bytes.
    const QByteArray fields = "ACME SP " "NORTHDAM" "I-07" "1500" "0" "4" "+045" "01" "130524" "104507";
    h.setValue(BlockHeader::client, fields.mid(0, 8));
    h.setValue(BlockHeader::site, fields.mid(8, 8));
    h.setValue(BlockHeader::tubeNo, fields.mid(16, 4));
    h.setValue(BlockHeader::depth, fields.mid(20, 4));
    h.setValue(BlockHeader::step, fields.mid(24, 1));
    h.setValue(BlockHeader::guidesNo, fields.mid(25, 1));
    h.setValue(BlockHeader::north, fields.mid(26, 4));
    h.setValue(BlockHeader::readoutNo, fields.mid(30, 2));
    h.setValue(BlockHeader::date, fields.mid(32, 6));
    h.setValue(BlockHeader::time, fields.mid(38, 6));
    // gain1 is changed as well, so the byte comparison below also shows the rest of the record is
    // saved back unchanged.
    h.setValue(BlockHeader::gain1, "+1.2345");
    QVERIFY(HeaderFile(m_header).write(16, h));
    const QByteArray before = fileBytes(m_header);

    START_SIM(sim);
    // Set Block runs on the real tick, per the comment on run().
    const CliResult r = run(sim, {"set-block", "16", "--yes"}, true);
    CHECK_RUN(r, 0);
    // --yes answers the question, yet the question is still printed on standard error.
    QVERIFY2(r.err.contains("ATTENTION: ALL MEMORY DATA WILL BE LOST, WOULD YOU LIKE TO CONTINUE ?"),
             qPrintable(r.describe()));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(commandsOf(sim), (QList<QByteArray>{headerWrite(16, fields), "b000F500\r"}));
    QCOMPARE(notesStarting(sim, "header"), QStringList{"header 0F"});
    // The record the editor showed was saved back as it was.
    QCOMPARE(fileBytes(m_header), before);

    // --quiet: the same, without the confirmation on standard error.
    START_SIM(quietSim);
    // The short options, given before the command, must lead to exactly the same commands on the
    // line.
    const CliResult quiet = run(quietSim, {"-q", "-y", "set-block", "16"});
    CHECK_RUN(quiet, 0);
    QVERIFY2(quiet.err.isEmpty(), qPrintable(quiet.describe()));
    QCOMPARE(commandsOf(quietSim), commandsOf(sim));
}

void CliUnitTest::setAll()
{
    const QByteArray before = fileBytes(m_header);
    START_SIM(sim);
    const CliResult r = run(sim, {"set-all", "--yes"});
    CHECK_RUN(r, 0);
    QList<QByteArray> expected;
    for (int n = 1; n <= 30; ++n)
        expected << headerWrite(n, defaultFields(n));
    expected << "b000F500\r";
    QCOMPARE(commandsOf(sim), expected);
    // The count of '}' bytes received equals the 31 commands expected above.
    QCOMPARE(sim.received().count('}'), 31);
    // The file already holds the defaults from init, so the writes match it and set-all leaves it
    // as it was.
    QCOMPARE(fileBytes(m_header), before);
}

void CliUnitTest::resetBlock()
{
    BlockHeader h = defaultHeader(5);
    h.setValue(BlockHeader::client, "GEO LAB ");
    // A second field is changed along with the client to show the reset restores the whole record,
    // not one field.
    h.setValue(BlockHeader::zero2, "+0.5000");
    QVERIFY(HeaderFile(m_header).write(5, h));
    QByteArray expectedFile = fileBytes(m_header);
    // Record 5 sits at bytes 4 * size to 5 * size; only that record goes back to the defaults, the
    // others stay as written.
    expectedFile.replace(4 * BlockHeader::size, BlockHeader::size, defaultHeader(5).record());

    START_SIM(sim);
    const CliResult r = run(sim, {"reset-block", "5", "--yes"});
    CHECK_RUN(r, 0);
    QCOMPARE(commandsOf(sim), (QList<QByteArray>{headerWrite(5, defaultFields(5)), "b000F500\r"}));
    QCOMPARE(fileBytes(m_header), expectedFile);
}

void CliUnitTest::totalReset()
{
    // The first, a middle and the last record are changed so that the reset must rewrite every
    // position.
    for (int n : {1, 12, 30}) {
        BlockHeader h = defaultHeader(n);
        h.setValue(BlockHeader::site, "CHANGED ");
        QVERIFY(HeaderFile(m_header).write(n, h));
    }
    START_SIM(sim);
    const CliResult r = run(sim, {"total-reset", "--yes"});
    CHECK_RUN(r, 0);
    QList<QByteArray> expected;
    for (int n = 1; n <= 30; ++n)
        expected << headerWrite(n, defaultFields(n));
    expected << "b000F500\r";
    QCOMPARE(commandsOf(sim), expected);
    QByteArray defaults;
    for (int n = 1; n <= 30; ++n)
        defaults += defaultHeader(n).record();
    QCOMPARE(fileBytes(m_header), defaults);
}

void CliUnitTest::readClock()
{
    START_SIM(sim, "--clock", "240513104507");
    const CliResult r = run(sim, {"read-clock"});
    CHECK_RUN(r, 0);
    // The unit's clock runs on while the program starts.
    QVERIFY2(QRegularExpression("^date: 13/05/24\ntime: 10:45:(0[7-9]|1[0-9])\n$")
                 .match(QString::fromLocal8Bit(r.out)).hasMatch(),
             qPrintable(r.describe()));
    QCOMPARE(commandsOf(sim), QList<QByteArray>{"H\r"});
}

void CliUnitTest::writeClock()
{
    START_SIM(sim);
    const CliResult r = run(sim, {"write-clock", "240513104507", "--yes"});
    CHECK_RUN(r, 0);
    QVERIFY2(r.err.contains("ATTENTION: ACTIVATE CLOCK, WOULD YOU LIKE TO CONTINUE ?"), qPrintable(r.describe()));
    QCOMPARE(commandsOf(sim), QList<QByteArray>{"G240513104507\r"});
    // The simulator's note confirms the unit took the value, not only that the command went over
    // the line.
    QVERIFY(sim.notes().contains("clock set 240513104507"));
}

void CliUnitTest::writeClockNow()
{
    START_SIM(sim);
    // The date is taken before and after the run, so a run that crosses midnight matches either
    // day.
    const QDate before = QDate::currentDate();
    const CliResult r = run(sim, {"write-clock", "now", "--yes"});
    const QDate after = QDate::currentDate();
    CHECK_RUN(r, 0);
    const QList<QByteArray> commands = commandsOf(sim);
    QCOMPARE(commands.size(), 1);
    const QByteArray sent = commands[0];
    QVERIFY2(QRegularExpression("^G[0-9]{12}\r$").match(QString::fromLatin1(sent)).hasMatch(), sent.constData());
    // The six characters after 'G' are the date as yyMMdd.
    const QByteArray day = sent.mid(1, 6);
    QVERIFY2(day == before.toString("yyMMdd").toLatin1() || day == after.toString("yyMMdd").toLatin1(),
             sent.constData());
}

void CliUnitTest::writeDelay_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("sent");

    // Only 3 to 9 are taken, sent as the digit in the last place before the carriage return; 2 and
    // 10 are refused.
    QTest::newRow("3") << "3" << 0 << QByteArray("b000F033\r");
    QTest::newRow("9") << "9" << 0 << QByteArray("b000F039\r");
    // A trailing full stop is accepted and dropped.
    QTest::newRow("5 with a full stop") << "5." << 0 << QByteArray("b000F035\r");
    QTest::newRow("2") << "2" << 2 << QByteArray();
    QTest::newRow("10") << "10" << 2 << QByteArray();
    QTest::newRow("35 (typing a second digit empties the box)") << "35" << 2 << QByteArray();
    QTest::newRow("empty") << "" << 2 << QByteArray();
    QTest::newRow("letters") << "abc" << 2 << QByteArray();
}

void CliUnitTest::writeDelay()
{
    QFETCH(QString, value);
    QFETCH(int, status);
    QFETCH(QByteArray, sent);

    START_SIM(sim);
    const CliResult r = run(sim, {"write-delay", value});
    CHECK_RUN(r, status);
    // A refused value gives the unit's own message, and nothing may reach the line before the
    // simulator's mark.
    if (sent.isEmpty()) {
        QVERIFY2(r.err.contains("Delay for Automatic Cycle is incorrect"), qPrintable(r.describe()));
        QCOMPARE(receivedBeforeMark(sim), QByteArray());
    } else {
        QVERIFY2(r.err.isEmpty(), qPrintable(r.describe()));
        QCOMPARE(commandsOf(sim), QList<QByteArray>{sent});
    }
}

void CliUnitTest::resetZeroGain()
{
    BlockHeader h = defaultHeader(1);
    // The file's record 1 differs from the defaults, so the unchanged comparison below shows
    // reset-gz does not write it.
    h.setValue(BlockHeader::gain1, "+1.0100");
    QVERIFY(HeaderFile(m_header).write(1, h));
    const QByteArray before = fileBytes(m_header);

    START_SIM(sim);
    const CliResult r = run(sim, {"reset-gz", "--yes"});
    CHECK_RUN(r, 0);
    QVERIFY2(r.err.contains("ATTENTION: SET DEFAULT ZERO/GAIN, WOULD YOU LIKE TO CONTINUE ?"), qPrintable(r.describe()));
    QList<QByteArray> expected;
    // One default zero/gain command for each of the 30 positions, in order from 0 to 29.
    for (int k = 0; k < 30; ++k)
        expected << defaultZeroGain(k);
    QCOMPARE(commandsOf(sim), expected);
    // The defaults go to the unit only; the header file keeps its values.
    QCOMPARE(fileBytes(m_header), before);
}

QTEST_GUILESS_MAIN(CliUnitTest)
#include "tst_cli_unit.moc"
