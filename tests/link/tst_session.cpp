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
    void portThatCannotOpenEndsAsSilentUnit();
    void replyStoppingMidwayIsBounded();
    void slowButSteadyUnitIsNeverCutOff();
    void pausesLastTheirTicks_data();
    void pausesLastTheirTicks();
    void tickCounterWrapsAndNeverShortensAWait();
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

void SessionTest::portThatCannotOpenEndsAsSilentUnit()
{
    FakePort port;
    port.openable = false;
    Ticker ticker;
    RecordingOperator op;
    SerialSession s(port, ticker, op);

    s.begin(2);
    QCOMPARE(s.wakeUp(), Wake::NotConnected);
    QCOMPARE(port.openCalls, 1);
    QCOMPARE(op.alerts, QStringList{text::notConnected});
    QVERIFY(port.written.isEmpty());
    QVERIFY(!op.busy);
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
    Ticker ticker(10);
    RecordingOperator op;
    SerialSession s(port, ticker, op);

    s.begin(1);
    // 12 bytes, one every 20 ticks: 240 ticks in all, far past the 30-tick
    // silence limit, but never 30 ticks without a byte.
    port.deliverLater("0123456789AB", 5, 200);
    const auto reply = s.byteWait(12);
    QVERIFY(reply);
    QCOMPARE(*reply, QByteArray("0123456789AB"));
    QVERIFY(op.alerts.isEmpty());
    QVERIFY(port.isOpen());
    s.end();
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
