// The serial session against a scripted unit: what goes on the wire, how each
// kind of answer ends, and that waits are bounded and do not spin. The unit
// and the session run on a clock the test moves (TestClock), so every bound
// is checked as the ticks it took; only the real ticker's own test reads the
// wall clock.

#include "fakeport.h"
#include "recordingoperator.h"
#include "testclock.h"

#include "core/operator.h"
#include "link/portnames.h"
#include "link/session.h"
#include "link/ticker.h"

#include <QElapsedTimer>
#include <QTest>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

using Wake = SerialSession::Wake;

namespace {
#ifdef Q_OS_UNIX
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
#endif

// The operator, noting too whether the busy caption was still up when a
// message came.
struct WatchingOperator : RecordingOperator
{
    QList<bool> busyAtAlert;
    void alert(const QString &t) override
    {
        busyAtAlert << busy;
        RecordingOperator::alert(t);
    }
};

// One exchange's setting: the test's clock (ticks of `tickMs` as the
// session's bounds count them), the scripted unit on it, the operator and
// the session over them.
struct Line
{
    explicit Line(int tickMs = 100) : clock(tickMs), port(clock) {}
    TestClock clock;
    FakePort port;
    WatchingOperator op;
    SerialSession s{port, clock, op};
};
} // namespace

class SessionTest : public QObject
{
    Q_OBJECT

private slots:
    void wakeUpAnswers_data();
    void wakeUpAnswers();
    void silentUnitIsNotConnectedAfterSixTicks();
    void portThatCannotOpenSaysWhy_data();
    void portThatCannotOpenSaysWhy();
    void replyStoppingMidwayIsBounded();
    void slowButSteadyUnitIsNeverCutOff();
    void tricklingUnitEndsAtTheDeadline();
    void hangUpEndsTheWaitAtOnce();
    void refusedWriteIsALostLineAtOnce_data();
    void refusedWriteIsALostLineAtOnce();
    void unexpectedAnswerIsKeptNotShown();
    void pausesLastTheirTicks_data();
    void pausesLastTheirTicks();
    void tickCounterWrapsAndNeverShortensAWait();
    void fastPausesKeepTheBoundsInRealTime();
    void realTickerSleepsThroughItsTicks();
    void portNames_data();
    void portNames();
};

void SessionTest::wakeUpAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("awake") << QByteArray("!") << int(Wake::Ready);
    QTest::newRow("double") << QByteArray("!!") << int(Wake::NotReady);
    QTest::newRow("noise") << QByteArray("x") << int(Wake::NotReady);
    QTest::newRow("late echo and answer") << QByteArray("}!") << int(Wake::NotReady);
}

void SessionTest::wakeUpAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, result);
    Line l;
    auto &[clock, port, op, s] = l;
    port.wakeReplies << answer;

    s.begin(3);
    QVERIFY(op.busy);
    QCOMPARE(port.lastNumber, 3);
    QVERIFY(port.isOpen());
    QCOMPARE(int(s.wakeUp()), result);
    QCOMPARE(s.lastReply(), answer);
    if (result == int(Wake::Ready))
        s.send("a00000");
    s.end();

    // "}" alone, then the command with exactly one carriage return.
    QCOMPARE(port.written, result == int(Wake::Ready) ? QByteArray("}a00000\r") : QByteArray("}"));
    QVERIFY(op.alerts.isEmpty());
    QVERIFY(!port.isOpen());
    QVERIFY(!op.busy);
}

void SessionTest::silentUnitIsNotConnectedAfterSixTicks()
{
    Line l;
    auto &[clock, port, op, s] = l;

    s.begin(1);
    QCOMPARE(s.wakeUp(), Wake::NotConnected);
    QCOMPARE(clock.lap(), SerialSession::wakeLimit + 1);
    QCOMPARE(op.alerts, QStringList{text::notConnected});
    QVERIFY(!port.isOpen());
    QVERIFY(!op.busy);
    QVERIFY(!clock.enabled());
    QCOMPARE(port.written, QByteArray("}"));
}

void SessionTest::portThatCannotOpenSaysWhy_data()
{
    using K = PortProblem::Kind;
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    const QString dev = "/dev/ttyFAKE2";
    QTest::newRow("no such device") << int(K::NoSuchDevice) << "Attention: cannot open " + dev + ": no such device";
    QString denied = "Attention: cannot open " + dev + ": permission denied";
#ifdef Q_OS_LINUX
    denied += "\nAdd your user to the group \"dialout\", which owns the port "
              "(sudo usermod -a -G dialout $USER), then log out and in again.";
#endif
    QTest::newRow("permission denied") << int(K::PermissionDenied) << denied;
    QTest::newRow("in use") << int(K::InUse)
                            << "Attention: cannot open " + dev + ": already in use by another program";
    QTest::newRow("settings refused")
        << int(K::SettingsRefused)
        << "Attention: cannot open " + dev + ": it refused 9600 baud, 8 data bits, no parity, 1 stop bit";
}

void SessionTest::portThatCannotOpenSaysWhy()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    Line l;
    auto &[clock, port, op, s] = l;
    port.openable = false;
    port.openProblem = {PortProblem::Kind(kind), {}};

    s.begin(2);
    QCOMPARE(s.wakeUp(), Wake::NotConnected);
    QCOMPARE(clock.lap(), 0); // no wait for a port that is not open
    QCOMPARE(port.openCalls, 1);
    QCOMPARE(op.alerts, QStringList{message});
    // The busy caption is gone before the message comes up.
    QCOMPARE(op.busyAtAlert, QList<bool>{false});
    QVERIFY(port.written.isEmpty());
    QVERIFY(!op.busy);
    QVERIFY(!clock.enabled());
    const LinkFailure f = s.failure();
    QCOMPARE(f.reason, LinkFailure::Reason::CannotOpen);
    QCOMPARE(f.device, QStringLiteral("/dev/ttyFAKE2"));
    QCOMPARE(f.message, message);
    QVERIFY(f.shown);
    // Later waits of the same operation return at once, without a second message.
    QCOMPARE(s.untimedWakeUp(), Wake::NotConnected);
    QCOMPARE(s.byteWait(50), std::optional<QByteArray>());
    QCOMPARE(clock.lap(), 0);
    QCOMPARE(op.alerts.size(), 1);
}

void SessionTest::replyStoppingMidwayIsBounded()
{
    Line l(10); // ticks of 10 ms: a 50-byte reply's deadline is 36 ticks
    auto &[clock, port, op, s] = l;
    port.wakeReplies << "!";
    QCOMPARE(SerialSession::deadlineTicks(50, 10), 36);

    s.begin(1);
    QCOMPARE(s.wakeUp(), Wake::Ready);
    s.send("a00000");
    clock.lap();
    // 20 of the 50 bytes after 3 ticks, then nothing: 30 ticks of silence
    // end the wait, before the deadline.
    port.deliverAfter(QByteArray(20, 'A'), 3);
    QCOMPARE(s.byteWait(50), std::optional<QByteArray>());
    QCOMPARE(clock.lap(), 3 + SerialSession::silenceLimit);
    QCOMPARE(op.alerts, QStringList{text::notConnected});
    QCOMPARE(s.failure().reason, LinkFailure::Reason::Silent);
    QVERIFY(s.failure().detail.contains("20 of 50 bytes"));
    QVERIFY(!port.isOpen());
    QVERIFY(!op.busy);

    // An untimed wake-up to a unit that has gone is bounded the same way.
    op.clear();
    s.begin(1);
    QCOMPARE(s.untimedWakeUp(), Wake::NotConnected);
    QCOMPARE(clock.lap(), SerialSession::silenceLimit);
    QCOMPARE(op.alerts, QStringList{text::notConnected});
    QVERIFY(!port.isOpen());
}

void SessionTest::slowButSteadyUnitIsNeverCutOff()
{
    Line l(20);
    auto &[clock, port, op, s] = l;

    s.begin(1);
    // 12 bytes, one every 2 ticks from the first: the last after 23 ticks,
    // inside the deadline of 31 ticks and never near the 30-tick silence limit.
    QCOMPARE(SerialSession::deadlineTicks(12, clock.intervalMs()), 31);
    port.deliverAfter("0123456789AB", 1, 2);
    const auto reply = s.byteWait(12);
    QVERIFY(reply);
    QCOMPARE(*reply, QByteArray("0123456789AB"));
    QCOMPARE(clock.lap(), 23);
    QVERIFY(op.alerts.isEmpty());
    QVERIFY(port.isOpen());
    s.end();
}

void SessionTest::tricklingUnitEndsAtTheDeadline()
{
    Line l; // the program's 100 ms tick
    auto &[clock, port, op, s] = l;
    port.wakeReplies << "!";

    s.begin(1);
    QCOMPARE(s.wakeUp(), Wake::Ready);
    s.send("a00000");
    clock.lap();
    // A byte every 20 ticks (2 s) never trips the 30-tick silence limit; the
    // deadline for the 50-byte reply (52 ms on the line, 31 ticks in all)
    // ends it.
    port.deliverAfter(QByteArray(50, 'A'), 0, 20);
    QCOMPARE(s.byteWait(50), std::optional<QByteArray>());
    QCOMPARE(clock.lap(), SerialSession::deadlineTicks(50, 100));
    QCOMPARE(SerialSession::deadlineTicks(50, 100), 31);
    QCOMPARE(op.alerts, QStringList{text::notConnected});
    QCOMPARE(s.failure().reason, LinkFailure::Reason::Silent);
    QVERIFY(s.failure().detail.contains("2 of 50 bytes"));
    QVERIFY(!port.isOpen());
    QVERIFY(!op.busy);
}

void SessionTest::hangUpEndsTheWaitAtOnce()
{
    Line l;
    auto &[clock, port, op, s] = l;
    port.wakeReplies << "!";

    s.begin(1);
    QCOMPARE(s.wakeUp(), Wake::Ready);
    s.send("a00000");
    clock.lap();
    port.deliverAfter("01 02", 0);
    port.hangUpAfter(2);
    QCOMPARE(s.byteWait(50), std::optional<QByteArray>());
    QCOMPARE(clock.lap(), 2);
    QCOMPARE(op.alerts, QStringList{"Attention: the line to /dev/ttyFAKE1 was lost"});
    QCOMPARE(s.failure().reason, LinkFailure::Reason::LineLost);
    QVERIFY(!op.busy);
    QVERIFY(!clock.enabled());
}

void SessionTest::refusedWriteIsALostLineAtOnce_data()
{
    QTest::addColumn<bool>("atWakeUp");
    QTest::newRow("wake-up") << true;
    QTest::newRow("command") << false;
}

// A port that takes no bytes ends the exchange as a lost line, before any
// wait for an answer that cannot come.
void SessionTest::refusedWriteIsALostLineAtOnce()
{
    QFETCH(bool, atWakeUp);
    Line l;
    auto &[clock, port, op, s] = l;
    port.wakeReplies << "!";

    s.begin(1);
    port.writable = !atWakeUp;
    QCOMPARE(s.wakeUp(), atWakeUp ? Wake::NotConnected : Wake::Ready);
    port.writable = false;
    s.send("a00000");
    QCOMPARE(s.byteWait(50), std::optional<QByteArray>());
    QCOMPARE(clock.lap(), 0);
    QCOMPARE(s.failure().reason, LinkFailure::Reason::LineLost);
    QCOMPARE(op.alerts, QStringList{"Attention: the line to /dev/ttyFAKE1 was lost"});
    QVERIFY(!port.isOpen());
    QVERIFY(!op.busy);
    QVERIFY(!clock.enabled());
}

// Tests run the unit's pauses on a fast tick; how long a silent unit is
// waited for does not change with it.
void SessionTest::fastPausesKeepTheBoundsInRealTime()
{
    Ticker full; // the program's tick
    full.setPauseTickMs(5);
    QCOMPARE(full.intervalMs(), 100);
    QCOMPARE(full.boundTicks(SerialSession::wakeLimit), 100);
    QCOMPARE(full.boundTicks(SerialSession::silenceLimit), 600);
    full.setPauseTickMs(0);
    QCOMPARE(full.boundTicks(SerialSession::silenceLimit), SerialSession::silenceLimit);

    // Bounds of 20 ms ticks, pauses of 2 ms: ten pause ticks to a bound tick.
    Line l(20);
    auto &[clock, port, op, s] = l;
    clock.setPauseTickMs(2);
    port.wakeReplies << "!";

    s.begin(1);
    QCOMPARE(s.wakeUp(), Wake::Ready);
    clock.lap();
    s.pause(30); // 60 ms on the fast tick, not 600 ms
    QCOMPARE(clock.lap(), 30);

    // No answer: more than 5 ticks of 20 ms (51 ticks of 2 ms), however
    // fast the pauses.
    QCOMPARE(s.wakeUp(), Wake::NotConnected);
    QCOMPARE(clock.lap(), 10 * SerialSession::wakeLimit + 1);
    QCOMPARE(op.alerts, QStringList{text::notConnected});

    // A reply that stops: 30 ticks of 20 ms of silence (300 of 2 ms) after
    // its last byte.
    op.alerts.clear();
    port.wakeReplies << "!";
    s.begin(1);
    QCOMPARE(s.wakeUp(), Wake::Ready);
    s.send("a00000");
    clock.lap();
    port.deliverAfter("01", 10);
    QCOMPARE(s.byteWait(50), std::optional<QByteArray>());
    QCOMPARE(clock.lap(), 10 + 10 * SerialSession::silenceLimit);
    QCOMPARE(op.alerts, QStringList{text::notConnected});
}

void SessionTest::unexpectedAnswerIsKeptNotShown()
{
    Line l;
    auto &[clock, port, op, s] = l;
    port.wakeReplies << "!!" << QByteArray("\x01");

    s.begin(1);
    QCOMPARE(s.wakeUp(), Wake::NotReady);
    QCOMPARE(s.untimedWakeUp(), Wake::NotReady);
    s.end();
    QVERIFY(op.alerts.isEmpty());
    // The first one is kept, for a front end to put into words.
    const LinkFailure f = s.failure();
    QCOMPARE(f.reason, LinkFailure::Reason::UnexpectedAnswer);
    QCOMPARE(f.detail, QStringLiteral("!!"));
    QVERIFY(f.message.contains("answered \"!!\""));
    QVERIFY(!f.shown);
    s.clearFailure();
    QVERIFY(!s.failure());
}

void SessionTest::pausesLastTheirTicks_data()
{
    QTest::addColumn<int>("ticks");
    QTest::newRow("2") << 2;
    QTest::newRow("4") << 4;
}

// A pause counts its ticks from its start, even when the ticker was already
// running and counting, as after an earlier wait.
void SessionTest::pausesLastTheirTicks()
{
    QFETCH(int, ticks);
    Line l;
    auto &[clock, port, op, s] = l;
    clock.enable();
    QVERIFY(QTest::qWaitFor([&l] { return l.clock.count() >= 3; }));
    clock.lap();

    s.pause(ticks);
    QCOMPARE(clock.lap(), ticks);
    QCOMPARE(clock.count(), ticks);
}

void SessionTest::tickCounterWrapsAndNeverShortensAWait()
{
    Ticker ticker(5);
    ticker.setCount(4999);
    ticker.tick();
    QCOMPARE(ticker.count(), 5000);
    ticker.tick();
    QCOMPARE(ticker.count(), 0);

    // A counter about to wrap cuts no wait short: each wait counts from 0.
    {
        Line l;
        auto &[clock, port, op, s] = l;
        s.begin(1);
        clock.setCount(Ticker::wrapAbove - 1);
        s.pause(4);
        QCOMPARE(clock.lap(), 4);
        clock.setCount(Ticker::wrapAbove);
        QCOMPARE(s.wakeUp(), Wake::NotConnected); // nobody answers
        QCOMPARE(clock.lap(), SerialSession::wakeLimit + 1);
    }

    // The counter wraps in the middle of a byte wait: the wait goes on until
    // the bytes are there.
    Line l(5);
    auto &[clock, port, op, s] = l;
    s.begin(1);
    clock.after(3, [&c = l.clock] { c.setCount(Ticker::wrapAbove - 1); });
    port.deliverAfter("0123456789", 5, 1);
    const auto reply = s.byteWait(10);
    QVERIFY(reply);
    QCOMPARE(reply->size(), 10);
    QCOMPARE(clock.lap(), 14);
    QVERIFY(op.alerts.isEmpty());
    QVERIFY(clock.count() < 100); // it did wrap
    s.end();
}

// The program's own ticker, on the wall clock: a pause lasts its ticks of
// 100 ms, and the session sleeps through them; a loop that spun would burn
// the whole wait.
void SessionTest::realTickerSleepsThroughItsTicks()
{
#ifndef Q_OS_UNIX
    QSKIP("process CPU time is read with getrusage");
#else
    TestClock unused;
    FakePort port(unused);
    Ticker ticker;
    RecordingOperator op;
    SerialSession s(port, ticker, op);
    s.begin(1);
    const double before = cpuSeconds();
    QElapsedTimer t;
    t.start();
    s.pause(8);
    const double cpu = cpuSeconds() - before;
    const double wall = t.elapsed() / 1000.0;
    QCOMPARE(ticker.count(), 8);
    QVERIFY2(wall >= 0.75, qPrintable(QStringLiteral("%1 s").arg(wall)));
    QVERIFY2(cpu < wall * 0.3, qPrintable(QStringLiteral("cpu %1 s of %2 s").arg(cpu).arg(wall)));
    s.end();
    QVERIFY(!ticker.enabled());
#endif
}

void SessionTest::portNames_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("com1");
    QTest::addColumn<QString>("com3");
#ifdef Q_OS_WIN
    const QString d1 = "COM1", d3 = "COM3";
#else
    const QString d1 = "/dev/ttyS0", d3 = "/dev/ttyS2";
#endif
    QTest::newRow("defaults") << QStringList{} << true << d1 << d3;
    QTest::newRow("mapped") << QStringList{"--port", "1=/tmp/sim"} << true << "/tmp/sim" << d3;
    QTest::newRow("equals form") << QStringList{"--port=3=/dev/ttyUSB0"} << true << d1 << "/dev/ttyUSB0";
    QTest::newRow("repeated") << QStringList{"--port", "1=a", "--port", "3=b"} << true << "a" << "b";
    QTest::newRow("port 5") << QStringList{"--port", "5=/dev/x"} << false << d1 << d3;
    QTest::newRow("no device") << QStringList{"--port", "2="} << false << d1 << d3;
    QTest::newRow("missing value") << QStringList{"--port"} << false << d1 << d3;
    QTest::newRow("not a number") << QStringList{"--port", "x=/dev/x"} << false << d1 << d3;
}

void SessionTest::portNames()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(QString, com1);
    QFETCH(QString, com3);
    PortNames names;
    QString error;
    QCOMPARE(names.parseArguments(args, &error), ok);
    QCOMPARE(error.isEmpty(), ok);
    if (ok) {
        QCOMPARE(names.device(1), com1);
        QCOMPARE(names.device(3), com3);
    }
}

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
