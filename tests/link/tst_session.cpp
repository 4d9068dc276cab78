// The serial session against a scripted unit: what goes on the wire, how each
// kind of answer ends, and that waits are bounded and do not spin.

#include "fakeport.h"
#include "recordingoperator.h"

#include "core/operator.h"
#include "link/portnames.h"
#include "link/session.h"
#include "link/ticker.h"

#include <QElapsedTimer>
#include <QSignalSpy>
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
    void waitsDoNotSpin();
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
    FakePort port;
    Ticker ticker;
    RecordingOperator op;
    SerialSession s(port, ticker, op);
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
    FakePort port;
    Ticker ticker;
    RecordingOperator op;
    SerialSession s(port, ticker, op);

    s.begin(1);
    QElapsedTimer t;
    t.start();
    QCOMPARE(s.wakeUp(), Wake::NotConnected);
    const qint64 ms = t.elapsed();
    QVERIFY2(ms >= 450 && ms < 1500, qPrintable(QString::number(ms)));
    QCOMPARE(op.alerts, QStringList{text::notConnected});
    QVERIFY(!port.isOpen());
    QVERIFY(!op.busy);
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
    FakePort port;
    port.openable = false;
    port.openProblem = {PortProblem::Kind(kind), {}};
    Ticker ticker;
    // The busy caption is gone before the message comes up.
    struct Watching : RecordingOperator {
        QList<bool> busyAtAlert;
        void alert(const QString &t) override { busyAtAlert << busy; RecordingOperator::alert(t); }
    } op;
    SerialSession s(port, ticker, op);

    s.begin(2);
    QElapsedTimer t;
    t.start();
    QCOMPARE(s.wakeUp(), Wake::NotConnected);
    QVERIFY2(t.elapsed() < 400, "no wait for a port that is not open");
    QCOMPARE(port.openCalls, 1);
    QCOMPARE(op.alerts, QStringList{message});
    QCOMPARE(op.busyAtAlert, QList<bool>{false});
    QVERIFY(port.written.isEmpty());
    QVERIFY(!op.busy);
    QVERIFY(!ticker.enabled());
    const LinkFailure f = s.failure();
    QCOMPARE(f.reason, LinkFailure::Reason::CannotOpen);
    QCOMPARE(f.device, QStringLiteral("/dev/ttyFAKE2"));
    QCOMPARE(f.message, message);
    QVERIFY(f.shown);
    // Later waits of the same operation return at once, without a second message.
    QCOMPARE(s.untimedWakeUp(), Wake::NotConnected);
    QCOMPARE(s.byteWait(50), std::optional<QByteArray>());
    QCOMPARE(op.alerts.size(), 1);
}

void SessionTest::replyStoppingMidwayIsBounded()
{
    FakePort port;
    Ticker ticker(10); // the bound is counted in ticks; short ticks keep the test short
    RecordingOperator op;
    SerialSession s(port, ticker, op);
    port.wakeReplies << "!";

    s.begin(1);
    QCOMPARE(s.wakeUp(), Wake::Ready);
    s.send("a00000");
    port.deliverLater(QByteArray(20, 'A'), 10);
    QElapsedTimer t;
    t.start();
    QCOMPARE(s.byteWait(50), std::optional<QByteArray>());
    QVERIFY(t.elapsed() < 3000);
    QCOMPARE(op.alerts, QStringList{text::notConnected});
    QVERIFY(!port.isOpen());
    QVERIFY(!op.busy);

    // An untimed wake-up to a unit that has gone is bounded the same way.
    op.clear();
    s.begin(1);
    QCOMPARE(s.untimedWakeUp(), Wake::NotConnected);
    QCOMPARE(op.alerts, QStringList{text::notConnected});
    QVERIFY(!port.isOpen());
}

void SessionTest::slowButSteadyUnitIsNeverCutOff()
{
    FakePort port;
    Ticker ticker(20);
    RecordingOperator op;
    SerialSession s(port, ticker, op);

    s.begin(1);
    // 12 bytes, one every 25 ms: about 300 ms in all, well inside the
    // deadline of 31 ticks (620 ms) and never near the 30-tick silence limit.
    QCOMPARE(SerialSession::deadlineTicks(12, ticker.intervalMs()), 31);
    port.deliverLater("0123456789AB", 5, 25);
    const auto reply = s.byteWait(12);
    QVERIFY(reply);
    QCOMPARE(*reply, QByteArray("0123456789AB"));
    QVERIFY(op.alerts.isEmpty());
    QVERIFY(port.isOpen());
    s.end();
}

void SessionTest::tricklingUnitEndsAtTheDeadline()
{
    FakePort port;
    Ticker ticker; // the real 100 ms tick
    RecordingOperator op;
    SerialSession s(port, ticker, op);
    port.wakeReplies << "!";

    s.begin(1);
    QCOMPARE(s.wakeUp(), Wake::Ready);
    s.send("a00000");
    // A byte every 2 s never trips the 3 s silence limit; the deadline for
    // the 50-byte reply (52 ms on the line, 31 ticks in all) ends it.
    port.deliverLater(QByteArray(50, 'A'), 0, 2000);
    QElapsedTimer t;
    t.start();
    QCOMPARE(s.byteWait(50), std::optional<QByteArray>());
    const qint64 ms = t.elapsed();
    QVERIFY2(ms >= 3000 && ms < 6000, qPrintable(QString::number(ms)));
    QCOMPARE(op.alerts, QStringList{text::notConnected});
    QCOMPARE(s.failure().reason, LinkFailure::Reason::Silent);
    QVERIFY(!port.isOpen());
    QVERIFY(!op.busy);
}

void SessionTest::hangUpEndsTheWaitAtOnce()
{
    FakePort port;
    Ticker ticker;
    RecordingOperator op;
    SerialSession s(port, ticker, op);
    port.wakeReplies << "!";

    s.begin(1);
    QCOMPARE(s.wakeUp(), Wake::Ready);
    s.send("a00000");
    port.deliverLater("01 02", 20);
    QTimer::singleShot(150, &port, [&] { port.hangUp(); });
    QElapsedTimer t;
    t.start();
    QCOMPARE(s.byteWait(50), std::optional<QByteArray>());
    QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(op.alerts, QStringList{"Attention: the line to /dev/ttyFAKE1 was lost"});
    QCOMPARE(s.failure().reason, LinkFailure::Reason::LineLost);
    QVERIFY(!op.busy);
    QVERIFY(!ticker.enabled());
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
    FakePort port;
    Ticker ticker;
    RecordingOperator op;
    SerialSession s(port, ticker, op);
    port.wakeReplies << "!";

    s.begin(1);
    port.writable = !atWakeUp;
    QCOMPARE(s.wakeUp(), atWakeUp ? Wake::NotConnected : Wake::Ready);
    port.writable = false;
    s.send("a00000");
    QCOMPARE(s.byteWait(50), std::optional<QByteArray>());
    QCOMPARE(s.failure().reason, LinkFailure::Reason::LineLost);
    QCOMPARE(op.alerts, QStringList{"Attention: the line to /dev/ttyFAKE1 was lost"});
    QVERIFY(!port.isOpen());
    QVERIFY(!op.busy);
    QVERIFY(!ticker.enabled());
}

// Tests run the unit's pauses on a fast tick; how long a silent unit is
// waited for does not change with it.
void SessionTest::fastPausesKeepTheBoundsInRealTime()
{
    FakePort port;
    Ticker full; // the program's tick
    full.setPauseTickMs(5);
    QCOMPARE(full.intervalMs(), 100);
    QCOMPARE(full.boundTicks(SerialSession::wakeLimit), 100);
    QCOMPARE(full.boundTicks(SerialSession::silenceLimit), 600);
    full.setPauseTickMs(0);
    QCOMPARE(full.boundTicks(SerialSession::silenceLimit), SerialSession::silenceLimit);

    // Bounds of 20 ms ticks (short, to keep the test short), pauses of 2 ms.
    Ticker ticker(20);
    ticker.setPauseTickMs(2);
    RecordingOperator op;
    SerialSession s(port, ticker, op);
    port.wakeReplies << "!";

    s.begin(1);
    QCOMPARE(s.wakeUp(), Wake::Ready);
    QElapsedTimer t;
    t.start();
    s.pause(30); // 600 ms on the 20 ms tick
    QVERIFY2(t.elapsed() < 500, qPrintable(QString::number(t.elapsed())));

    // No answer: more than 5 ticks of 20 ms, however fast the pauses.
    t.restart();
    QCOMPARE(s.wakeUp(), Wake::NotConnected);
    QVERIFY2(t.elapsed() >= 95, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(op.alerts, QStringList{text::notConnected});

    // A reply that stops: 30 ticks of 20 ms of silence.
    op.alerts.clear();
    port.wakeReplies << "!";
    s.begin(1);
    QCOMPARE(s.wakeUp(), Wake::Ready);
    s.send("a00000");
    port.deliverLater("01", 20);
    t.restart();
    QCOMPARE(s.byteWait(50), std::optional<QByteArray>());
    QVERIFY2(t.elapsed() >= 590, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(op.alerts, QStringList{text::notConnected});
}

void SessionTest::unexpectedAnswerIsKeptNotShown()
{
    FakePort port;
    Ticker ticker;
    RecordingOperator op;
    SerialSession s(port, ticker, op);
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
    QTest::addColumn<int>("minMs");
    QTest::newRow(">= 2") << 2 << 100;
    QTest::newRow(">= 4") << 4 << 300;
}

void SessionTest::pausesLastTheirTicks()
{
    QFETCH(int, ticks);
    QFETCH(int, minMs);
    FakePort port;
    Ticker ticker;
    RecordingOperator op;
    SerialSession s(port, ticker, op);
    ticker.enable(); // a timer already running, as after an earlier wait
    QTest::qWait(35);

    QElapsedTimer t;
    t.start();
    s.pause(ticks);
    const qint64 ms = t.elapsed();
    QVERIFY2(ms >= minMs - 5 && ms < minMs + 600, qPrintable(QString::number(ms)));
    QVERIFY(ticker.count() >= ticks);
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
        FakePort port;
        Ticker real;
        RecordingOperator op;
        SerialSession s(port, real, op);
        s.begin(1);
        QElapsedTimer t;
        real.setCount(Ticker::wrapAbove - 1);
        t.start();
        s.pause(4);
        QVERIFY2(t.elapsed() >= 295, qPrintable(QString::number(t.elapsed())));
        real.setCount(Ticker::wrapAbove);
        t.start();
        QCOMPARE(s.wakeUp(), Wake::NotConnected); // nobody answers
        QVERIFY2(t.elapsed() >= 450, qPrintable(QString::number(t.elapsed())));
    }

    // The counter wraps in the middle of a byte wait: the wait goes on until
    // the bytes are there.
    FakePort port;
    RecordingOperator op;
    SerialSession s(port, ticker, op);
    s.begin(1);
    QTimer::singleShot(30, &ticker, [&] { ticker.setCount(Ticker::wrapAbove - 1); });
    port.deliverLater("0123456789", 60, 10);
    const auto reply = s.byteWait(10);
    QVERIFY(reply);
    QCOMPARE(reply->size(), 10);
    QVERIFY(op.alerts.isEmpty());
    QVERIFY(ticker.count() < 100); // it did wrap
    s.end();
}

void SessionTest::waitsDoNotSpin()
{
#ifndef Q_OS_UNIX
    QSKIP("process CPU time is read with getrusage");
#else
    FakePort port;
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
    // A waiting session sleeps; a loop that spins would burn the whole wait.
    QVERIFY2(cpu < wall * 0.3, qPrintable(QStringLiteral("cpu %1 s of %2 s").arg(cpu).arg(wall)));
    s.end();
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
