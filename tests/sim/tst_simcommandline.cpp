// The simulator as a program: its arguments, its memory file, its symlink
// and how it ends.
#include "simtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>

namespace {

// What one run left: whether it ended within its time-out, its exit code, which reads -1 when the
// simulator did not end normally, and all it wrote on standard output and standard error.
struct Run {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the simulator to its end; a simulator still running after `timeoutMs`
// is killed and reported as not finished.
Run runSim(const QStringList &args, int timeoutMs = 5000)
{
    QProcess process;
    process.start(QStringLiteral(MARVOLEX_SIM_PATH), args);
    Run run;
    // False on a time-out, and also when the program never started, so a missing simulator shows
    // up as a run that did not end.
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        // Killed, then waited for, so the process is gone before its exit status and output are
        // read below.
        process.kill();
        process.waitForFinished();
    }
    // Only a normal exit has an exit code worth reading; a killed or crashed run reads -1, a value
    // no test here expects.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Thirty pages of 4096 bytes, pages 00 to 1D: the last memory line, 1DFF0, ends at 0x1E000, which
// is 30 × 4096 = 122880 bytes.
QByteArray memoryImage(char fill)
{
    return QByteArray(30 * 4096, fill);
}

// True only when the file opened and every byte went in; callers check it, so a failed setup stops
// the test before the simulator runs.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Empty when the file cannot be opened, so a missing file compares like an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// CPU time the process has used, in clock ticks.
long cpuTicks(qint64 pid)
{
    // Splitting at the last ')' skips the command name whatever it holds. The rest begins with a
    // blank, so index 0 is empty and index 1 is the state; field n sits at index n − 2, which puts
    // utime at 12 and stime at 13. When the process is gone, value() gives empty fields, which
    // read as 0.
    const QList<QByteArray> fields = readFile(QStringLiteral("/proc/%1/stat").arg(pid)).split(')').last().split(' ');
    // After the command name: state is field 3 of stat, utime 14, stime 15.
    return fields.value(12).toLong() + fields.value(13).toLong();
}

} // namespace

// Runs the simulator as a program, by QProcess or START_SIM, and judges it from outside: exit
// code, output streams, memory file, symlink and CPU use.
class SimCommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void badArguments_data();
    void badArguments();
    void badMemoryFile_data();
    void badMemoryFile();
    void helpListsEverything();
    void memoryFileIsCreatedSavedAndReloaded();
    void memoryFileIsServedAsItIs();
    void stopSignals_data();
    void stopSignals();
    void sleepsWhileWaiting();

private:
    // One temporary folder for all tests of the class; each test uses names of its own, and
    // badArguments writes its file afresh for every row.
    QTemporaryDir m_dir;
};

void SimCommandLineTest::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");   // part of what standard error must say

    QTest::newRow("unknown option") << QStringList{"--colour"} << "unknown option --colour";
    QTest::newRow("stray argument") << QStringList{"/dev/ttyS0"} << "unexpected argument '/dev/ttyS0'";
    QTest::newRow("missing value") << QStringList{"--wake-delay"} << "--wake-delay needs a value";
    QTest::newRow("delay not a number") << QStringList{"--wake-delay", "soon"} << "--wake-delay";
    QTest::newRow("negative delay") << QStringList{"--wake-delay", "-5"} << "--wake-delay";
    // A wake-up number of 0 is refused, like a reply with no text or no '='.
    QTest::newRow("wake-up 0") << QStringList{"--wake-reply-at", "0=!!"} << "--wake-reply-at";
    QTest::newRow("reply without text") << QStringList{"--wake-reply-at", "2="} << "--wake-reply-at";
    QTest::newRow("reply without =") << QStringList{"--wake-reply-at", "2"} << "--wake-reply-at";
    QTest::newRow("silent at 0") << QStringList{"--wake-silent-at", "0"} << "--wake-silent-at";
    // An address is five hex digits, a page 00 to 1D and then a line offset that is a multiple of
    // 0x10; '0004' has four digits, '1E000' too high a page, '00005' an offset inside a line.
    QTest::newRow("address too short") << QStringList{"--wake-reply-for", "0004=x"} << "'0004' is not a memory address";
    QTest::newRow("page beyond 1D") << QStringList{"--bad-hex", "1E000"} << "'1E000' is not a memory address";
    QTest::newRow("offset not a line") << QStringList{"--bad-hex", "00005"} << "'00005' is not a memory address";
    // 01000 is a valid address, block 2's first line, yet --wake-reply-for refuses a block's first
    // line.
    QTest::newRow("first line of a block") << QStringList{"--wake-reply-for", "01000=x"} << "first line of a block";
    QTest::newRow("cut without count") << QStringList{"--cut-reply", "00010"} << "--cut-reply";
    // --cut-reply takes 'H' for the clock reply, but 'X' names nothing.
    QTest::newRow("cut of what") << QStringList{"--cut-reply", "X=3"} << "'X' is not a memory address";
    QTest::newRow("cut negative") << QStringList{"--cut-reply", "H=-1"} << "--cut-reply";
    QTest::newRow("hang up after 0") << QStringList{"--hangup-after", "0"} << "--hangup-after";
    // A clock value is twelve digits, yyMMddHHmmss: month 13 is refused, and '2405131045' has only
    // ten digits.
    QTest::newRow("clock month 13") << QStringList{"--clock", "241301000000"} << "not a clock value";
    QTest::newRow("clock too short") << QStringList{"--clock", "2405131045"} << "not a clock value";
    QTest::newRow("flag with a value") << QStringList{"--pace=yes"} << "--pace takes no value";
    // @FILE@ becomes the path of a regular file, which --link must refuse to replace.
    QTest::newRow("link over a file") << QStringList{"--link", "@FILE@"} << "not a symlink";
    QTest::newRow("log in a missing folder") << QStringList{"--log", "/nonexistent/folder/sim.log"} << "/nonexistent/folder/sim.log";
}

void SimCommandLineTest::badArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const QString file = m_dir.filePath(QStringLiteral("regular-file"));
    QVERIFY(writeFile(file, "keep me"));
    args.replaceInStrings(QStringLiteral("@FILE@"), file);

    const Run run = runSim(args);
    QVERIFY2(run.finished, "the simulator did not end");
    // Every bad argument ends with exit code 2 and nothing on standard output.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    // Every row, not only the link row, must leave the regular file as it was.
    QCOMPARE(readFile(file), QByteArray("keep me"));
}

void SimCommandLineTest::badMemoryFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");   // -1: make a folder of that name; -2: leave it to a missing folder

    QTest::newRow("empty") << "empty.img" << 0;
    QTest::newRow("too short") << "short.img" << 100;
    // The file must be exactly 30 × 4096 bytes; one byte either way is as bad as an empty file.
    QTest::newRow("one byte short") << "short1.img" << 30 * 4096 - 1;
    QTest::newRow("one byte over") << "long1.img" << 30 * 4096 + 1;
    QTest::newRow("a folder") << "folder.img" << -1;
    // Nothing is made for this row, and the folder 'missing' does not exist, so the simulator
    // cannot create its file there.
    QTest::newRow("in a missing folder") << "missing/new.img" << -2;
}

void SimCommandLineTest::badMemoryFile()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    const QString path = m_dir.filePath(name);
    if (size >= 0)
        QVERIFY(writeFile(path, QByteArray(size, 'x')));
    else if (size == -1)
        QVERIFY(QDir().mkpath(path));

    const Run run = runSim({"--memory", path});
    QVERIFY2(run.finished, "the simulator did not end");
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    // The message names the file, whatever the reason it is refused.
    QVERIFY2(run.err.contains(path.toUtf8()), run.err.constData());
    if (size >= 0)
        QCOMPARE(QFileInfo(path).size(), qint64(size));  // a bad file is left alone
}

void SimCommandLineTest::helpListsEverything()
{
    // --help ends the program at once with exit code 0 and its text on standard output.
    const Run run = runSim({"--help"});
    QCOMPARE(run.exitCode, 0);
    // The blanks around RX, TX and NOTE make each match as a word of its own, not inside a longer
    // one.
    for (const char *item : {"--link", "--memory", "--log", "--clock", "--pace", "--silent", "--wake-delay",
                             "--wake-reply-at", "--wake-silent-at", "--wake-reply-for", "--cut-reply",
                             "--hangup-after", "--bad-hex", "block 2", "block 3", "block 4", " RX ", " TX ",
                             " NOTE "})
        QVERIFY2(run.out.contains(item), item);
}

void SimCommandLineTest::memoryFileIsCreatedSavedAndReloaded()
{
    const QString path = m_dir.filePath(QStringLiteral("unit.img"));
    // Header write to page 04, block 5: 'C' and five address digits, then client 8, site 8, tube
    // 4, depth 4, step 1, guides 1, north 4, readout 2, date 6 and time 6 characters, 50 bytes in
    // all.
    const QByteArray header = "C04000" "NEW CLNT" "NEW SITE" "T 42" "1005" "0" "2" "+180" "09" "010624" "081500";
    {
        // The first simulator lives in this scope, so it has ended before the second opens the
        // same file; the file does not exist yet and is created.
        START_SIM(sim, QStringList({"--memory", path}));
        QCOMPARE(sim.memoryFile(), path);
        QByteArray image = readFile(path);
        QCOMPARE(image.size(), 30 * 4096);
        QCOMPARE(image.mid(0x1000, 8), QByteArray("ACME SP "));  // created from the start surveys

        OPEN_LINE(line, sim);
        // A reply size of 0 writes the command without reading, as a write draws no reply.
        line.command(header, 0);
        // Zero/gain write to page 05: two value pairs of 7-character numbers and a point digit,
        // which land at offsets A0, B0 and C0.
        line.command("D05000" "+1.1111" "-0.2222" "+1.3333" "-0.4444" "5", 0);
        // Waiting for the note makes sure the write was handled before the file is read.
        QVERIFY(sim.waitForNote("zerogain 05"));
        // Saved at each write, not only at the end.
        image = readFile(path);
        QCOMPARE(image.mid(0x4000, 16), headerLine("NEW CLNT"));
        // The first value pair, gain then zero, fills the line at offset A0.
        QCOMPARE(image.mid(0x5000 + 0xA0, 16), headerLine("+1.1111-0.2222"));
        sim.stop();
        QCOMPARE(sim.exitCode(), 0);
    }
    // A second simulator on the same file: its replies now come from what the first one saved.
    START_SIM(sim, QStringList({"--memory", path}));
    OPEN_LINE(line, sim);
    QCOMPARE(line.command("a04000", 50), memoryReply(headerLine("NEW CLNT")));
    // 04030 is the depth line, written above as '1005'.
    QCOMPARE(line.command("a04030", 50), memoryReply(headerLine("1005")));
    QCOMPARE(line.command("a050B0", 50), memoryReply(headerLine("+1.3333-0.4444")));
    // Block 2 still holds the survey the file was created with.
    QCOMPARE(line.command("a01000", 50), memoryReply(headerLine("ACME SP ")));
}

void SimCommandLineTest::memoryFileIsServedAsItIs()
{
    // Each byte is its index modulo 251. The pattern repeats every 251 bytes, which neither 16 nor
    // 4096 divides, so a read one line or one page off gets other bytes; it also holds bytes that
    // are not text, zero among them.
    QByteArray image = memoryImage('\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i % 251);
    const QString path = m_dir.filePath(QStringLiteral("pattern.img"));
    QVERIFY(writeFile(path, image));

    START_SIM(sim, QStringList({"--memory", path}));
    OPEN_LINE(line, sim);
    // First line, last header line, a line of page 0A and the very last line of memory, each
    // written as five upper-case hex digits, 0x90 as 00090.
    for (const int address : {0x00000, 0x00090, 0x0A1F0, 0x1DFF0})
        QCOMPARE(line.command("a" + QByteArray::number(address, 16).toUpper().rightJustified(5, '0'), 50),
                 memoryReply(image.mid(address, 16)));
    QCOMPARE(readFile(path), image);  // reads change nothing
}

void SimCommandLineTest::stopSignals_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void SimCommandLineTest::stopSignals()
{
    QFETCH(int, signal);
    const QString link = m_dir.filePath(QStringLiteral("marvolex-port"));
    // The previous row's run removed its link, as its last check shows, so each row starts from a
    // new link to /dev/null.
    QFile::link(QStringLiteral("/dev/null"), link);  // a stale link is replaced

    QProcess process;
    // Kills and reaps the simulator on every way out, a failed check included, so none outlives
    // its row.
    const auto reap = qScopeGuard([&] {
        process.kill();
        process.waitForFinished();
    });
    process.start(QStringLiteral(MARVOLEX_SIM_PATH), {"--link", link});
    QVERIFY(process.waitForStarted());
    // qWaitFor runs the event loop, which lets QProcess take in the simulator's output; its first
    // line is the device it serves.
    QVERIFY(QTest::qWaitFor([&] { return process.canReadLine(); }, 5000));
    const QString device = QString::fromLocal8Bit(process.readLine()).trimmed();
    QVERIFY(device.startsWith(u"/dev/"));
    QCOMPARE(QFileInfo(link).symLinkTarget(), device);
    {
        // In a scope of its own, so the line is closed again before the signal.
        RawLine line(link);
        QVERIFY(line.isOpen());
        QCOMPARE(line.wake(), QByteArray("!"));
    }

    ::kill(pid_t(process.processId()), signal);
    // Each stop signal is caught: the simulator ends normally, with exit code 0, and removes its
    // link.
    QVERIFY2(process.waitForFinished(5000), "the simulator did not end");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
}

void SimCommandLineTest::sleepsWhileWaiting()
{
    QProcess process;
    const auto reap = qScopeGuard([&] {
        process.kill();
        process.waitForFinished();
    });
    // Each wake-up answered only after 250 ms: the simulator waits with the
    // port open and nothing on the line, then paces 50 bytes out.
    process.start(QStringLiteral(MARVOLEX_SIM_PATH), {"--pace", "--wake-delay", "250"});
    QVERIFY(process.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return process.canReadLine(); }, 5000));
    // Opened on the printed device path, without a link.
    RawLine line(QString::fromLocal8Bit(process.readLine()).trimmed());
    QVERIFY(line.isOpen());

    const long before = cpuTicks(process.processId());
    // Five reads, each held up 250 ms by the wake delay.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(line.command("a01100", 50).size(), 50);
    const long used = cpuTicks(process.processId()) - before;
    // A simulator spinning on the line would use about all of those 1.5 s.
    QVERIFY2(used * 1000 / sysconf(_SC_CLK_TCK) < 300, qPrintable(QString::number(used)));
    process.terminate();
    QVERIFY(process.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(SimCommandLineTest)
#include "tst_simcommandline.moc"
