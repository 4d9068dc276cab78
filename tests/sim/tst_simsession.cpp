// The program's own serial session over its real port class, against the
// simulator: the exchanges every operation is built from, and what the
// session reports for each fault the simulator can put on the line.
#include "simtest.h"

#include "rig.h"

#include "download/memory.h"
#include "headers/commands.h"

#include <QSerialPort>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using Wake = SerialSession::Wake;

namespace {

// Adds user and system CPU time of this process, in seconds, so a wait that sleeps can be told
// from one that spins.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Gives the word the faults table's outcome column uses for a wake result; a value outside the
// three cases gives an empty string.
QString wakeName(Wake w)
{
    switch (w) {
    case Wake::Ready: return QStringLiteral("Ready");
    case Wake::NotReady: return QStringLiteral("NotReady");
    case Wake::NotConnected: return QStringLiteral("NotConnected");
    }
    return {};
}

// Gives the word the faults table's outcome column uses for a line read; a value outside the three
// cases gives an empty string.
QString readName(LineRead r)
{
    switch (r) {
    case LineRead::Ok: return QStringLiteral("Ok");
    case LineRead::Skipped: return QStringLiteral("Skipped");
    case LineRead::NotConnected: return QStringLiteral("NotConnected");
    }
    return {};
}

// What the PC sent, as text with the carriage returns left out.
QString sentCommands(const SimProcess &sim)
{
    QStringList list;
    for (const QByteArray &c : sim.commands())
        list << QString::fromLatin1(c).remove(u'\r');
    // Each command becomes one word, so the result can be compared directly with the table's
    // commands column.
    return list.join(u' ');
}

// Waits until the simulator has logged everything the PC sent.
bool waitForCommands(const SimProcess &sim, const QString &expected)
{
    // The comparison is exact, so a log that has gone past `expected` also fails, after the full
    // 5000 ms.
    return QTest::qWaitFor([&] { return sentCommands(sim) == expected; }, 5000);
}

} // namespace

// Each slot starts its own simulator, builds a `Rig` on its device and drives the session between
// `begin` and `end`, then checks what the simulator logged and what the operator was told.
class SimSessionTest : public QObject {
    Q_OBJECT
private slots:
    void readsHeaderAndReadingLines();
    void programsHeaderThatReadsBack();
    void readsAndWritesClock();
    void faults_data();
    void faults();
    void portProblemsAndSilenceSayDifferentThings();
    void hangUpEndsTheWaitAtOnce();
};

void SimSessionTest::readsHeaderAndReadingLines()
{
    START_SIM(sim, {});
    Rig rig(sim.device());
    SerialSession &s = rig.m.unit.session();

    s.begin(1);
    QByteArray header, reading, raw;
    // Only the first read follows the timed `wakeUp`; the second follows `untimedWakeUp`, and the
    // log below still shows one "}" before each address.
    QCOMPARE(readMemoryLine(rig.m.unit, s.wakeUp(), memoryAddress(2, 0, 0x00), &header), LineRead::Ok);
    QCOMPARE(readMemoryLine(rig.m.unit, s.untimedWakeUp(), memoryAddress(2, 1, 0x00), &reading, &raw),
             LineRead::Ok);
    s.end();

    QCOMPARE(header, headerLine("ACME SP "));
    QCOMPARE(raw, memoryReply(reading));
    QCOMPARE(readingValue(reading, 0) + readingValue(reading, 2), 2 * 14);  // opposite passes, probe bias 14
    QVERIFY(rig.op.alerts.isEmpty());
    QVERIFY(!rig.op.busy);
    // Two wake-up and address pairs, in the order the reads were made.
    QVERIFY(waitForCommands(sim, "} a01000 } a01100"));
    // Shows that `end` closed the port as the simulator sees it, not only on the PC side.
    QVERIFY(sim.waitForNote("port closed"));
}

void SimSessionTest::programsHeaderThatReadsBack()
{
    START_SIM(sim, {});
    Rig rig(sim.device());
    Manager &m = rig.m;
    SerialSession &s = m.unit.session();
    const QList<QPair<EditorField, QString>> fields = {
        {EditorField::client, "GEO LAB "}, {EditorField::site, "SITE 9  "}, {EditorField::tubeNo, "T 99"}, {EditorField::depthMetres, "050"},
        {EditorField::depthTenths, "5"},       {EditorField::step, "0"},        {EditorField::guidesNo, "4"},    {EditorField::north, "-123"},
        {EditorField::readoutNo, "07"},      {EditorField::date, "311224"},  {EditorField::time, "235959"}};
    for (const auto &[box, text] : fields)
        m.setField(box, text);
    // An empty optional means the editor's fields could not be turned into a write command, and
    // the test stops here.
    const std::optional<QByteArray> command = headerWriteCommand(5, editorHeader(m));
    QVERIFY(command);

    s.begin(1);
    QCOMPARE(s.wakeUp(), Wake::Ready);
    // The write and the closing command each follow their own wake-up, with a pause after each
    // before the next step.
    s.send(*command);
    s.pause(4);
    QCOMPARE(s.wakeUp(), Wake::Ready);
    s.send(closingCommand);
    s.pause(4);
    s.end();
    QVERIFY(sim.waitForNote("closing"));
    QVERIFY(sim.notes().contains("header 04"));

    // Eleven fields read back as ten lines: depth metres "050" and tenths "5" come back joined as
    // "0505".
    const QList<QByteArray> expected = {"GEO LAB ", "SITE 9  ", "T 99", "0505", "0",
                                        "4",        "-123",     "07",   "311224", "235959"};
    s.begin(1);
    Wake wake = s.wakeUp();
    for (int i = 0; i < expected.size(); ++i) {
        if (i > 0)
            wake = s.untimedWakeUp();
        QByteArray bytes;
        // Line i of the header sits at offset i times 0x10, so "0505" is read from offset 0x30.
        QCOMPARE(readMemoryLine(m.unit, wake, memoryAddress(5, 0, i * 0x10), &bytes), LineRead::Ok);
        QCOMPARE(bytes, headerLine(expected[i]));
    }
    s.end();
    QVERIFY(rig.op.alerts.isEmpty());
}

void SimSessionTest::readsAndWritesClock()
{
    START_SIM(sim, QStringList({"--clock", "240513104507"}));
    Rig rig(sim.device());
    SerialSession &s = rig.m.unit.session();

    const auto readClock = [&]() -> QByteArray {
        s.begin(1);
        if (s.wakeUp() != Wake::Ready)
            return "not ready";
        s.send("H");
        // An empty optional becomes "no reply", so a failed read shows up as readable text in the
        // size and prefix checks.
        const std::optional<QByteArray> reply = s.byteWait(14);
        s.end();
        return reply.value_or("no reply");
    };

    const QByteArray first = readClock();
    QCOMPARE(first.size(), 14);
    // Only the first ten digits are checked, because the simulator's clock may have moved on by
    // some seconds.
    QVERIFY2(first.startsWith("2405131045"), first.constData());

    s.begin(1);
    QCOMPARE(s.wakeUp(), Wake::Ready);
    // "G" followed by twelve digits, in the same layout as the `--clock` argument, sets the clock;
    // the simulator's note confirms the value it took.
    s.send("G251231235950");
    s.pause(2);
    s.end();
    QVERIFY(sim.waitForNote("clock set 251231235950"));

    const QByteArray second = readClock();
    // The second read must show the new value, not the starting clock plus elapsed time.
    QVERIFY2(second.startsWith("2512312359"), second.constData());
    QVERIFY(rig.op.alerts.isEmpty());
}

void SimSessionTest::faults_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("outcome");   // wake-up, read, untimed wake-up, read
    QTest::addColumn<QString>("commands");  // what reached the unit
    QTest::addColumn<int>("alerts");        // "Attention: Marvolex not connected"
    // The unit says nothing more once it has sent this many bytes (-1: it
    // is never left silent): from then on the bounds on its silence need
    // not be waited out at their real length.
    QTest::addColumn<int>("silentAfter");

    QTest::newRow("no fault") << QStringList() << "Ready Ok Ready Ok" << "} a00000 } a00010" << 0 << -1;
    QTest::newRow("paced") << QStringList{"--pace"} << "Ready Ok Ready Ok" << "} a00000 } a00010" << 0 << -1;
    QTest::newRow("silent") << QStringList{"--silent"} << "NotConnected" << "}" << 1 << 0;
    QTest::newRow("late answer, in time") << QStringList{"--wake-delay", "150"} << "Ready Ok Ready Ok"
                                          << "} a00000 } a00010" << 0 << -1;
    // Ten times the wake-up's 500 ms: too late even where a loaded machine
    // delivers the session's ticks late and its wait stretches.
    QTest::newRow("late answer, too late") << QStringList{"--wake-delay", "5000"} << "NotConnected" << "}" << 1 << 0;
    // A line whose wake-up is not answered "!" is asked for again after a new wake-up.
    QTest::newRow("!! to the first wake-up") << QStringList{"--wake-reply-at", "1=!!"}
                                             << "NotReady Ok Ready Ok" << "} } a00000 } a00010" << 0 << -1;
    QTest::newRow("!! to the first three wake-ups")
        << QStringList{"--wake-reply-at", "1=!!", "--wake-reply-at", "2=!!", "--wake-reply-at", "3=!!"}
        << "NotReady Skipped Ready Ok" << "} } } } a00010" << 0 << -1;
    QTest::newRow("first wake-up unanswered") << QStringList{"--wake-silent-at", "1"} << "NotConnected" << "}"
                                              << 1 << 0;
    // The table's silentAfter counts the bytes the unit has sent before it goes quiet, which lets
    // the rig stop waiting out the full silence.
    QTest::newRow("second wake-up unanswered") << QStringList{"--wake-silent-at", "2"}
                                               << "Ready Ok NotConnected NotConnected" << "} a00000 }" << 1 << 51;
    QTest::newRow("? before line 10") << QStringList{"--wake-reply-for", "00010=?"}
                                      << "Ready Ok NotReady Ok" << "} a00000 } } a00010" << 0 << -1;
    QTest::newRow("reply cut short") << QStringList{"--cut-reply", "00000=20"} << "Ready NotConnected"
                                     << "} a00000" << 1 << 21;
    // A line whose reply is never valid hexadecimal is asked for three times and then skipped:
    // three "a00000" commands come before "a00010".
    QTest::newRow("reply not hexadecimal") << QStringList{"--bad-hex", "00000"} << "Ready Skipped Ready Ok"
                                           << "} a00000 } a00000 } a00000 } a00010" << 0 << -1;
    // One bad reply costs one retry of the same line, which then reads Ok.
    QTest::newRow("reply not hexadecimal once") << QStringList{"--bad-hex", "00000x1"} << "Ready Ok Ready Ok"
                                                << "} a00000 } a00000 } a00010" << 0 << -1;
    QTest::newRow("unit gone after one command") << QStringList{"--hangup-after", "1"}
                                                 << "Ready Ok NotConnected NotConnected" << "} a00000 }" << 1 << 51;
}

void SimSessionTest::faults()
{
    QFETCH(QStringList, args);
    QFETCH(QString, outcome);
    QFETCH(QString, commands);
    QFETCH(int, alerts);
    QFETCH(int, silentAfter);
    START_SIM(sim, args);
    Rig rig(sim.device());
    // Only rows where the unit falls silent are hurried; -1 leaves every wait at its real length.
    if (silentAfter >= 0)
        rig.hurryWhen(sentAtLeast(sim, silentAfter));
    Manager &m = rig.m;
    SerialSession &s = m.unit.session();

    QStringList steps;
    s.begin(1);
    const Wake first = s.wakeUp();
    steps << wakeName(first);
    // Steps stop at the first NotConnected, so each outcome string has one, two or four words.
    if (first != Wake::NotConnected) {
        const LineRead read = readMemoryLine(m.unit, first, memoryAddress(1, 0, 0x00), nullptr);
        steps << readName(read);
        if (read != LineRead::NotConnected) {
            const Wake second = s.untimedWakeUp();
            steps << wakeName(second) << readName(readMemoryLine(m.unit, second, memoryAddress(1, 0, 0x10), nullptr));
        }
    }
    s.end();

    QCOMPARE(steps.join(u' '), outcome);
    // Builds a list of `alerts` copies of the not-connected sentence, so every row expects either
    // no alert or exactly one.
    QCOMPARE(rig.op.alerts, QStringList(alerts, text::notConnected));
    QVERIFY(!rig.op.busy);
    // Whatever the fault, the session must leave the port closed and the operator not busy once
    // `end` has returned.
    QVERIFY(!m.unit.port().isOpen());
    QVERIFY2(waitForCommands(sim, commands), qPrintable(sentCommands(sim)));
    QVERIFY(sim.waitForNote("port closed"));
}

void SimSessionTest::portProblemsAndSilenceSayDifferentThings()
{
    // What one wake-up on "Com 1" tells the operator, for a device.
    const auto attempt = [](const QString &device) {
        Rig rig(device);
        SerialSession &s = rig.m.unit.session();
        s.begin(1);
        const Wake w = s.wakeUp();
        s.end();
        // Any other state is reported as "not ended: " plus the wake result, so the comparison
        // that follows fails with the reason in view.
        if (w != Wake::NotConnected || rig.op.busy || rig.port.isOpen())
            return QStringLiteral("not ended: ") + wakeName(w);
        return rig.op.alerts.join(u'|');
    };
    QStringList messages;

    const QString missing = QStringLiteral("/nonexistent/ttyUSB9");
    messages << attempt(missing);
    QCOMPARE(messages.last(), "Attention: cannot open " + missing + ": no such device");

    // A device this user may not open.
    QTemporaryDir dir;
    const QString locked = dir.filePath("ttyLOCKED");
    {
        QFile f(locked);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // No permission bits at all, so any user except root is refused on open.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    if (::geteuid() != 0) {
        messages << attempt(locked);
        QVERIFY2(messages.last().startsWith("Attention: cannot open " + locked + ": permission denied"),
                 qPrintable(messages.last()));
#ifdef Q_OS_LINUX
        QVERIFY2(messages.last().contains("log out and in again"), qPrintable(messages.last()));
#endif
    } else {
        // Mode bits do not stop root; the text is checked through a scripted
        // port in the session's own test.
        qInfo("permission denied not provoked: running as root");
    }

    START_SIM(sim, {});
    {
        // The simulator's line held by another port: the second open is refused.
        QSerialPort holder(sim.device());
        // The simulator's device is opened by this port first, so the session's own open of it is
        // the second one.
        QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
        messages << attempt(sim.device());
        QCOMPARE(messages.last(), "Attention: cannot open " + sim.device() + ": already in use by another program");
    }

    START_SIM(silent, "--silent");
    messages << attempt(silent.device());
    QCOMPARE(messages.last(), text::notConnected);

    // The messages must all differ: four when the locked device could be tried, three when running
    // as root skipped it.
    QCOMPARE(QSet<QString>(messages.cbegin(), messages.cend()).size(), ::geteuid() != 0 ? 4 : 3);
}

void SimSessionTest::hangUpEndsTheWaitAtOnce()
{
    // Held by pointer so the timer can destroy the simulator in the middle of the wait and the
    // check below can see that it did.
    auto sim = std::make_unique<SimProcess>();
    QVERIFY2(sim->start(), "the simulator did not start");
    const QString device = sim->device();
    Rig rig(device);
    SerialSession &s = rig.m.unit.session();
    s.begin(1);
    QCOMPARE(s.wakeUp(), Wake::Ready);
    // Nothing was asked, so nothing comes: the line goes away during the wait.
    QTimer::singleShot(300, [&] { sim.reset(); });
    const double cpuBefore = cpuSeconds();
    // Fifty bytes are asked for while nothing was sent, so the wait can only end by silence or by
    // the line going away.
    QCOMPARE(s.byteWait(50), std::optional<QByteArray>());
    const double cpu = cpuSeconds() - cpuBefore;
    // Confirms the timer fired, and the simulator was destroyed, before `byteWait` returned.
    QVERIFY(!sim);
    // Ended by the hang-up, not by the 3 s of silence (that would be a
    // silent unit), and asleep while waiting.
    QVERIFY2(cpu < 0.2, qPrintable(QString::number(cpu)));
    QCOMPARE(rig.op.alerts, QStringList{"Attention: the line to " + device + " was lost"});
    QCOMPARE(s.failure().reason, LinkFailure::Reason::LineLost);
    QVERIFY(!rig.port.isOpen());
    QVERIFY(!rig.op.busy);
}

QTEST_GUILESS_MAIN(SimSessionTest)
#include "tst_simsession.moc"
