#pragma once

#include <QByteArray>
#include <functional>
#include <optional>

class Operator;
class Port;
class Ticker;

// One exchange with the unit: busy indicator on, port open, wake the unit with
// "}" and expect "!", send a command ending in a carriage return, wait ticks or
// bytes, and at the end close the port and take the indicator down.
//
// Every wait runs the event loop, so the window repaints and the timer ticks;
// the process sleeps while the unit is silent. A wait for bytes gives up when
// nothing new arrives for silenceLimit ticks: the unit is then treated as not
// connected, the same as a silent wake-up.
class SerialSession
{
public:
    enum class Wake { Ready, NotReady, NotConnected };

    static constexpr int wakeLimit = 5;      // no answer after more than 5 ticks
    static constexpr int silenceLimit = 30;  // 3 s without a new byte

    SerialSession(Port &port, Ticker &ticker, Operator &op);

    // Busy indicator on, events processed so it shows, port selected and opened.
    // A port that does not open is not reported here: the wake-up that follows
    // finds the unit silent.
    void begin(int portNumber);
    void openPort(int portNumber);
    void closePort();
    void showBusy();
    void hideBusy();
    // Port closed, busy indicator hidden, events processed.
    void end();

    // "}" then up to 6 ticks for an answer. No answer: the not-connected
    // message, then end(). Otherwise everything received is read: exactly "!"
    // is Ready, anything else NotReady.
    Wake wakeUp();
    // "}" then a wait for the first byte, bounded by the silence limit.
    Wake untimedWakeUp();
    // The command followed by one carriage return.
    void send(const QByteArray &command);
    // The wake-up byte, or anything sent exactly as given.
    void sendRaw(const QByteArray &bytes);
    // Waits until TickCounter >= n (reading nothing).
    void pause(int n);
    // The command a wake-up guards: sent only when the unit answered "!",
    // then the fixed pause of `ticks`; nothing is read back. False when skipped.
    bool sendIfReady(Wake wake, const QByteArray &command, int ticks);
    // Waits until TickCounter > n.
    void pauseAbove(int n);
    // Waits until at least n bytes have arrived and reads everything. A unit
    // that falls silent gives the not-connected message, end(), and nothing.
    std::optional<QByteArray> byteWait(int n);

    // What the last wake-up read.
    QByteArray lastReply() const { return m_lastReply; }
    // The program is closing: every wait returns at once and the port is closed.
    bool aborted() const { return m_aborted; }

    Ticker &ticker() { return m_ticker; }

private:
    enum class Outcome { Done, Silent, Aborted };
    Outcome waitFor(const std::function<bool()> &done, int silence);
    void processEvents();
    void notConnected();

    Port &m_port;
    Ticker &m_ticker;
    Operator &m_op;
    QByteArray m_lastReply;
    bool m_aborted = false;
};
