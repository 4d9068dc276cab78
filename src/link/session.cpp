/*
 * Runs exchanges with the unit over a Port, timed in Ticker ticks, with the busy caption and error
 * reports going to a SessionObserver. An exchange starts with begin(), goes on with wake-ups,
 * sends, pauses and byte waits, and closes with end(). Every wait passes through waitFor(), which
 * runs its own event loop until its condition holds, a bound runs out, the line is lost or the
 * loop is quit from outside. fail() keeps the first LinkFailure, sets m_ended so later sends and
 * waits return at once until openPort(), ends the exchange and alerts the observer.
 */
#include "session.h"

#include "port.h"
#include "protocol.h"
#include "sessionobserver.h"
#include "ticker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

SerialSession::SerialSession(Port &port, Ticker &ticker, SessionObserver &observer)
    : m_port(port), m_ticker(ticker), m_observer(observer)
{
}

void SerialSession::processEvents()
{
    QCoreApplication::processEvents();
}

int SerialSession::tickMs() const
{
    // qMax keeps a zero or negative interval from reaching deadlineTicks, which divides by it.
    return qMax(1, m_ticker.intervalMs());
}

int SerialSession::deadlineTicks(int bytes, int tickMs)
{
    const int wire = protocol::wireMs(bytes);
    // Ceiling division gives whole ticks: a wire time of 105 ms at 100 ms ticks is (105 + 99) /
    // 100 = 2 ticks, plus deadlineMargin 30, so 32 ticks.
    return deadlineMargin + (wire + tickMs - 1) / tickMs;
}

void SerialSession::begin(int portNumber)
{
    showBusy();
    openPort(portNumber);
}

void SerialSession::openPort(int portNumber)
{
    // Clearing m_ended lets waits run again after an earlier failure; m_failure is kept until
    // clearFailure().
    m_ended = false;
    m_inExchange = true;
    m_port.setPortNumber(portNumber);
    // m_aborted is set only when a wait's loop was quit from outside and is never cleared, so the
    // port stays shut and the next failedOpen() reports Stopped.
    if (!m_aborted)
        m_port.open();
}

void SerialSession::closePort()
{
    m_port.close();
}

void SerialSession::showBusy()
{
    m_inExchange = true;
    m_observer.setBusy(true);
    // The caption is drawn before the first wait blocks.
    processEvents();
}

void SerialSession::hideBusy()
{
    m_observer.setBusy(false);
}

void SerialSession::end()
{
    m_inExchange = false;
    // The port is closed and the ticker stopped before the caption goes, so nothing still counts
    // or reads once the operator sees the exchange as over.
    closePort();
    m_ticker.disable();
    hideBusy();
    // The window shows the caption gone before the operation returns.
    processEvents();
}

void SerialSession::fail(LinkFailure::Reason reason, const QString &detail)
{
    LinkFailure f;
    f.reason = reason;
    // The device name is taken here, before end() closes the port.
    f.device = m_port.device();
    f.detail = detail;
    switch (reason) {
    case LinkFailure::Reason::CannotOpen: {
        // For CannotOpen the port's own problem replaces any detail passed in, and the message is
        // built with the device file's group as well.
        const PortProblem problem = m_port.problem();
        f.detail = problem.detail;
        f.message = linktext::cannotOpen(f.device, problem, QFileInfo(f.device).group());
        break;
    }
    case LinkFailure::Reason::Silent:
        f.message = text::notConnected;
        break;
    case LinkFailure::Reason::LineLost:
        f.message = linktext::lineLost(f.device);
        break;
    case LinkFailure::Reason::UnexpectedAnswer:
        f.message = linktext::unexpectedAnswer(detail);
        break;
    case LinkFailure::Reason::Stopped:
        f.message = QStringLiteral("the exchange was stopped");
        break;
    case LinkFailure::Reason::None:
        break;
    }
    // Stopped failures, and any failure after an outside abort, are recorded but never alerted;
    // shown tells front ends which ones the operator already saw.
    const bool reported = reason != LinkFailure::Reason::Stopped && !m_aborted;
    f.shown = reported;
    // A failure that ends the exchange replaces an unexpected answer seen before it.
    if (!m_failure || m_failure.reason == LinkFailure::Reason::UnexpectedAnswer)
        m_failure = f;
    // From here every send and wait of this exchange returns at once, so one failure gives one
    // report.
    m_ended = true;
    // The busy caption goes before the message box comes up.
    end();
    if (reported)
        m_observer.alert(f.message);
}

void SerialSession::failAfter(Outcome outcome, const QString &detail)
{
    // Late, a missed deadline, is reported the same as Silent; Lost ignores the caller's detail
    // and takes the port's own.
    switch (outcome) {
    case Outcome::Done:
        return;
    case Outcome::Silent:
    case Outcome::Late:
        fail(LinkFailure::Reason::Silent, detail);
        return;
    case Outcome::Lost:
        fail(LinkFailure::Reason::LineLost, m_port.problem().detail);
        return;
    case Outcome::Aborted:
        fail(LinkFailure::Reason::Stopped);
        return;
    }
}

bool SerialSession::failedOpen()
{
    // Only an open port returns false; otherwise the exchange is ended with the reason that fits:
    // abort first, then a line reported lost, else a port that never opened.
    if (m_port.isOpen())
        return false;
    if (m_aborted)
        fail(LinkFailure::Reason::Stopped);
    else if (m_port.problem().kind == PortProblem::Kind::Lost)
        fail(LinkFailure::Reason::LineLost, m_port.problem().detail);
    else
        fail(LinkFailure::Reason::CannotOpen);
    return true;
}

SerialSession::Outcome SerialSession::waitFor(const std::function<bool()> &done, int silenceTicks,
                                              int deadline)
{
    // done() is tried once before any loop, so a condition already true costs no tick.
    if (m_aborted)
        return Outcome::Aborted;
    if (!m_port.isOpen() && m_port.problem().kind == PortProblem::Kind::Lost)
        return Outcome::Lost;
    if (done())
        return Outcome::Done;

    // One event loop for the whole wait: ticks and arriving bytes wake it,
    // each time the condition and the bounds are checked again.
    QEventLoop loop;
    std::optional<Outcome> result;
    // finish keeps only the first outcome, so a tick and a lost signal in the same pass cannot
    // overwrite each other.
    const auto finish = [&](Outcome o) {
        if (!result) {
            result = o;
            loop.quit();
        }
    };
    // seen is the byte count last observed; newBytes() reports any change, so quiet counts ticks
    // since bytes last arrived.
    qint64 seen = m_port.bytesAvailable();
    int quiet = 0;
    int ticks = 0;
    const auto newBytes = [&] {
        const qint64 now = m_port.bytesAvailable();
        if (now == seen)
            return false;
        seen = now;
        return true;
    };
    // The loop is the context object, so these connections are dropped when the loop is destroyed
    // at return and no lambda outlives the locals it captures.
    QObject::connect(&m_ticker, &Ticker::ticked, &loop, [&] {
        ++ticks;
        // done() is checked before the bounds, so a reply that completes on the tick a bound runs
        // out still counts as Done. With silenceTicks 30, a byte on tick 29 sets quiet back to 0.
        quiet = newBytes() ? 0 : quiet + 1;
        if (done())
            finish(Outcome::Done);
        else if (silenceTicks > 0 && quiet >= silenceTicks)
            finish(Outcome::Silent);
        else if (deadline > 0 && ticks >= deadline)
            finish(Outcome::Late);
    });
    // Arriving bytes only reset the silence count and check done(); both bounds are counted on
    // ticks alone.
    QObject::connect(&m_port, &Port::arrived, &loop, [&] {
        if (newBytes())
            quiet = 0;
        if (done())
            finish(Outcome::Done);
    });
    QObject::connect(&m_port, &Port::lost, &loop, [&] { finish(Outcome::Lost); });
    loop.exec();
    // The port is closed here so the outside quit leaves no port open.
    if (!result) {
        // The event loop was told to quit from outside: the program is
        // closing, or the command line was interrupted.
        m_aborted = true;
        m_port.close();
        return Outcome::Aborted;
    }
    return *result;
}

SerialSession::Wake SerialSession::takeWakeAnswer()
{
    m_lastReply = m_port.readAll();
    // Every received byte is read, so an answer other than the awake reply leaves nothing behind
    // for the next read.
    if (protocol::isAwake(m_lastReply))
        return Wake::Ready;
    // An unexpected answer is recorded only if nothing is recorded yet and does not end the
    // exchange; a later fail() replaces it.
    if (!m_failure) {
        m_failure.reason = LinkFailure::Reason::UnexpectedAnswer;
        m_failure.device = m_port.device();
        m_failure.detail = protocol::quoted(m_lastReply);
        m_failure.message = linktext::unexpectedAnswer(m_failure.detail);
    }
    return Wake::NotReady;
}

SerialSession::Wake SerialSession::wakeUp()
{
    m_lastReply.clear();
    // After a failure the wake-up returns at once, with no second report.
    if (m_ended || failedOpen())
        return Wake::NotConnected;
    sendRaw(protocol::wakeUp());
    // sendRaw() may itself have failed and ended the exchange.
    if (m_ended)
        return Wake::NotConnected;
    m_ticker.reset();
    m_ticker.enable();
    const Outcome outcome = waitFor(
        [this, limit = m_ticker.boundTicks(wakeLimit)] {
            return m_ticker.count() > limit || m_port.bytesAvailable() > 0;
        },
        0, 0);
    // Done with no byte waiting is the limit running out: the unit is silent.
    if (outcome == Outcome::Done && m_port.bytesAvailable() == 0) {
        fail(LinkFailure::Reason::Silent, QStringLiteral("no answer to the wake-up"));
        return Wake::NotConnected;
    }
    if (outcome != Outcome::Done) {
        failAfter(outcome, QStringLiteral("no answer to the wake-up"));
        return Wake::NotConnected;
    }
    return takeWakeAnswer();
}

SerialSession::Wake SerialSession::untimedWakeUp()
{
    m_lastReply.clear();
    if (m_ended || failedOpen())
        return Wake::NotConnected;
    sendRaw(protocol::wakeUp());
    if (m_ended)
        return Wake::NotConnected;
    m_ticker.reset();
    m_ticker.enable();
    // Unlike wakeUp(), this waits for the whole wake reply, bounded only by silence and by the
    // deadline of a reply that long.
    const Outcome outcome = waitFor([this] { return m_port.bytesAvailable() >= protocol::wakeReplyBytes; },
                                    m_ticker.boundTicks(silenceLimit),
                                    m_ticker.boundTicks(deadlineTicks(protocol::wakeReplyBytes, tickMs())));
    if (outcome != Outcome::Done) {
        failAfter(outcome, QStringLiteral("no answer to the wake-up"));
        return Wake::NotConnected;
    }
    return takeWakeAnswer();
}

void SerialSession::send(const QByteArray &command)
{
    sendRaw(protocol::frame(command));
}

void SerialSession::sendRaw(const QByteArray &bytes)
{
    if (m_aborted || m_ended)
        return;
    if (m_port.write(bytes))
        return;
    // Bytes that cannot be written mean the line is gone: said at once,
    // not 3 s later as a unit that does not answer.
    if (failedOpen())
        return;
    const QString detail = m_port.problem().detail;
    fail(LinkFailure::Reason::LineLost, detail.isEmpty() ? QStringLiteral("the bytes could not be written") : detail);
}

void SerialSession::pause(int n)
{
    if (m_ended)
        return;
    m_ticker.reset();
    m_ticker.enable();
    // n is counted in the timer's own ticks, not converted by boundTicks(), so a faster pause tick
    // shortens the pause.
    const Outcome outcome = waitFor([this, n] { return m_ticker.count() >= n; }, 0, 0);
    if (outcome != Outcome::Done)
        failAfter(outcome, {});
}

bool SerialSession::sendIfReady(Wake wake, const QByteArray &command, int ticks)
{
    if (wake != Wake::Ready)
        return false;
    send(command);
    pause(ticks);
    // False also when the send or the pause ended the exchange.
    return !m_ended;
}

void SerialSession::pauseAbove(int n)
{
    // Unlike pause(), no m_ended check and the outcome is dropped, so it also runs after a failure
    // has closed the port.
    m_ticker.reset();
    m_ticker.enable();
    // After the port is closed only the program's closing can end this early.
    waitFor([this, n] { return m_ticker.count() > n; }, 0, 0);
}

std::optional<QByteArray> SerialSession::byteWait(int n)
{
    if (m_ended || failedOpen())
        return std::nullopt;
    m_ticker.reset();
    m_ticker.enable();
    // One wake-up for the reply, not one a byte, where the port can do it.
    m_port.expect(int(n - m_port.bytesAvailable()));
    const Outcome outcome = waitFor([this, n] { return m_port.bytesAvailable() >= n; },
                                    m_ticker.boundTicks(silenceLimit), m_ticker.boundTicks(deadlineTicks(n, tickMs())));
    m_port.expect(1);
    if (outcome != Outcome::Done) {
        // The detail says how far the reply got, as in "7 of 10 bytes of the reply arrived".
        failAfter(outcome, QStringLiteral("%1 of %2 bytes of the reply arrived")
                               .arg(m_port.bytesAvailable()).arg(n));
        return std::nullopt;
    }
    // Everything waiting is read, which may be more than n.
    return m_port.readAll();
}
