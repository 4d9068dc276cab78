// Moves bytes between the pseudo-terminal and the unit: delivers what the PC
// sends, writes what the unit answers, both at 9600 baud when paced, and
// drops replies while nobody has the port open (as a real line would).
// Blocks in ppoll between events; no busy waiting.
#pragma once

#include "unit.h"

#include <chrono>
#include <csignal>
#include <deque>
#include <functional>
#include <optional>

class ByteLog;
class PseudoTerminal;

class LineServer : public UnitOutput {
public:
    LineServer(PseudoTerminal *line, ByteLog *log, bool pace, std::function<void()> onMemoryChanged);

    void setUnit(Unit *unit) { unit_ = unit; }

    // Serves until *stop becomes non-zero. `waitMask` is the signal mask in
    // force while waiting (the stop signals are blocked everywhere else).
    void run(const volatile std::sig_atomic_t *stop, const sigset_t *waitMask);

    void send(const QByteArray &bytes, int delayMs) override;
    void note(const QString &text) override;
    void memoryChanged() override;

private:
    using Clock = std::chrono::steady_clock;
    struct TimedByte {
        char byte;
        Clock::time_point at;
    };

    void watchPort();
    void readLine(Clock::time_point now);
    void deliverDue(Clock::time_point now);
    bool writeDue(Clock::time_point now);  // false when the line is full
    bool portOpen() const;

    PseudoTerminal *line_;
    ByteLog *log_;
    Unit *unit_ = nullptr;
    std::function<void()> onMemoryChanged_;
    Clock::duration byteTime_;
    std::deque<TimedByte> incoming_;
    std::deque<TimedByte> outgoing_;
    Clock::time_point lastIn_;
    Clock::time_point lastOut_;
    Clock::time_point hangupUntil_;
};
