#pragma once

#include "failure.h"

#include <QByteArray>
#include <functional>
#include <optional>

class Port;
class SessionObserver;
class Ticker;

// One exchange with the unit: busy indicator on, port open, wake the unit with
// "}" and expect "!", send a command ending in a carriage return, wait ticks or
// bytes, and at the end close the port, stop the tick and take the indicator
// down.
//
// Every wait runs one event loop of its own, so the window repaints and the
// timer ticks while the process sleeps. Waits for bytes are bounded twice:
// by silence (silenceLimit ticks without a new byte) and by a deadline for
// the whole reply (the time its bytes take at 9600 baud, rounded up to
// ticks, plus deadlineMargin ticks). A port error or hang-up ends any wait at
// once. The bounds are counted in full ticks even where the ticker runs its
// pauses faster (Ticker::setPauseTickMs).
//
// When something goes wrong the session reports it itself, ends the
// exchange (port closed, indicator hidden first) and keeps the reason in
// failure(); until the next begin() every further wait returns at once.
class SerialSession
{
public:
    enum class Wake { Ready, NotReady, NotConnected };

    static constexpr int wakeLimit = 5;       // no answer after more than 5 ticks
    static constexpr int silenceLimit = 30;   // 3 s without a new byte
    static constexpr int deadlineMargin = 30; // 3 s beyond the reply's time on the line

    SerialSession(Port &port, Ticker &ticker, SessionObserver &observer);

    // Busy indicator on, events processed so it shows, port selected and
    // opened. A port that does not open is reported by the wake-up that
    // follows, with the system's reason.
    void begin(int portNumber);
    void openPort(int portNumber);
    void closePort();
    void showBusy();
    void hideBusy();
    // Port closed, tick stopped, busy indicator hidden, events processed.
    void end();
    // Whether an exchange is under way: the busy indicator shown or the port
    // opened since the last end().
    bool inExchange() const { return m_inExchange; }

    // "}" then up to 6 ticks for an answer. No answer: the not-connected
    // message, then end(). Otherwise everything received is read: exactly "!"
    // is Ready, anything else NotReady.
    Wake wakeUp();
    // "}" then a wait for the first byte, bounded as a reply of one byte.
    Wake untimedWakeUp();
    // The command followed by one carriage return.
    void send(const QByteArray &command);
    // The wake-up byte, or anything sent exactly as given. A write the port
    // refuses ends the exchange as a lost line.
    void sendRaw(const QByteArray &bytes);
    // Waits until the tick count >= n (reading nothing).
    void pause(int n);
    // The command a wake-up guards: sent only when the unit answered "!",
    // then the fixed pause of `ticks`; nothing is read back. False when skipped.
    bool sendIfReady(Wake wake, const QByteArray &command, int ticks);
    // Waits until the tick count > n.
    void pauseAbove(int n);
    // Waits until at least n bytes have arrived and reads everything. A unit
    // that falls silent or misses the deadline gives the not-connected
    // message, end(), and nothing.
    std::optional<QByteArray> byteWait(int n);

    // Lets the window draw what the operation has just changed and deliver
    // pending timer ticks and clicks; the one place operations do that
    // outside a wait.
    void processEvents();

    // What the last wake-up read.
    QByteArray lastReply() const { return m_lastReply; }
    // The first thing that went wrong since clearFailure(): a failure that
    // ended the exchange wins over an unexpected answer before it.
    LinkFailure failure() const { return m_failure; }
    void clearFailure() { m_failure = {}; }
    // The operation has told the operator what the failure cost (the lines
    // a download is missing): front ends need not say it again.
    void failureReported() { m_failure.shown = true; }

    // The ticks a reply of `bytes` bytes may take in all.
    static int deadlineTicks(int bytes, int tickMs);

private:
    enum class Outcome { Done, Silent, Late, Lost, Aborted };
    Outcome waitFor(const std::function<bool()> &done, int silenceTicks, int deadlineTicks);
    // Reports why the exchange cannot go on (hiding the busy indicator
    // first) and ends it; later waits return at once.
    void fail(LinkFailure::Reason reason, const QString &detail = {});
    // After a wait that did not end Done.
    void failAfter(Outcome outcome, const QString &detail);
    bool failedOpen();
    Wake takeWakeAnswer();
    int tickMs() const;

    Port &m_port;
    Ticker &m_ticker;
    SessionObserver &m_observer;
    QByteArray m_lastReply;
    LinkFailure m_failure;
    bool m_aborted = false;
    bool m_ended = false; // failed and ended: waits return at once until begin()
    bool m_inExchange = false;
};
