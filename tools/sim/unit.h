// The unit's side of the line protocol: wake-up handshake, one command per
// wake-up, the replies, and the faults asked for on the command line.
// It only decides; the line server moves the bytes.
#pragma once

#include "options.h"

#include <QByteArray>
#include <QString>

#include <optional>

class UnitClock;
class UnitMemory;

// Where the unit's decisions go.
class UnitOutput {
public:
    virtual ~UnitOutput() = default;
    // Sends bytes to the PC, starting no earlier than delayMs from now.
    virtual void send(const QByteArray &bytes, int delayMs) = 0;
    // Records what the unit did (a NOTE line in the log).
    virtual void note(const QString &text) = 0;
    // The memory changed (a header or zero/gain write).
    virtual void memoryChanged() = 0;
};

class Unit {
public:
    Unit(UnitMemory *memory, UnitClock *clock, const SimOptions &options, UnitOutput *output);

    // One byte from the PC, in the order received.
    void receive(char byte);

    static constexpr int MaxCommandLength = 128;

private:
    enum class State { Asleep, Awake, Collecting };

    void wake();
    void take(const QByteArray &command);
    void execute(const QByteArray &command);
    void readMemory(const QByteArray &command);
    void writeHeader(const QByteArray &command);
    void writeChannels(const QByteArray &command);
    void reply(QByteArray bytes, std::optional<int> cutKey);
    std::optional<int> pageOf(const QByteArray &command) const; // "XPP000..." -> page

    UnitMemory *memory_;
    UnitClock *clock_;
    SimOptions options_;
    UnitOutput *output_;

    State state_ = State::Asleep;
    QByteArray command_;
    int discarded_ = 0;      // bytes dropped while asleep, reported at the next CR
    int wakeCount_ = 0;
    int commandCount_ = 0;
    bool gone_ = false;
    std::optional<int> nextReadAddress_;  // the read a download makes next
    QByteArray delay_;
    QMap<int, int> badHexServed_;  // garbled replies sent so far, per address
};
