#pragma once

#include "core/delayfilter.h"
#include "core/outcome.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

class Unit;

// The unit's clock as it travels on the line: year, month, day, hour, minute
// and second, two digits each (YYMMDDhhmmss). Built only from a real date
// and time, so what goes out is a clock the unit can keep.
struct ClockSetting
{
    int year = 0; // 0..99, the years 2000..2099
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    static ClockSetting fromDateTime(const QDateTime &when);
    // "YYMMDDhhmmss" of a real date and time; nothing for anything else.
    static std::optional<ClockSetting> fromWire(const QString &text);
    // The twelve characters of the clock command.
    QByteArray wire() const;
};

// The clock as the unit sent it: its characters two to a field, day, month,
// year, hour, minute, second (as the window shows them), whatever they are.
struct ClockReading
{
    std::array<QString, 6> fields;
    QString dateText() const; // "DD/MM/YY"
    QString timeText() const; // "hh:mm:ss"
};

// The automatic-cycle delay in seconds; the unit takes it strictly between 2
// and 10.
struct Delay
{
    double seconds = 0;
    // What a delay typed as text gives: the delay field's six characters, its
    // filter, then the number the rest begins with (0 when nothing is left).
    static Delay fromText(const QString &text);
};

// The values "Reset G/Z" gives every block, in the order the command carries
// them: gain and zero of channel 1, gain and zero of channel 2, the point
// indicator.
struct ZeroGainChannels
{
    QString gain1 = QStringLiteral("+1.0000");
    QString zero1 = QStringLiteral("+0.0000");
    QString gain2 = QStringLiteral("+1.0000");
    QString zero2 = QStringLiteral("+0.0000");
    QString point = QStringLiteral("0");
};

// How " Read Clock" ended, and the clock when the unit sent it.
struct ClockRead
{
    Outcome outcome = Outcome::Done;
    ClockReading clock;
};

// The unit's clock: " Read Clock" and " Write Clock" (after the operator
// confirms).
ClockRead readUnitClock(Unit &unit);
Outcome writeUnitClock(Unit &unit, const ClockSetting &clock);

// The automatic-cycle delay: a delay outside what the unit takes gets the
// message and nothing is sent.
Outcome writeDelay(Unit &unit, Delay delay);

// "Reset G/Z": after the operator confirms, the channel values into every
// block.
Outcome resetZeroGain(Unit &unit, const ZeroGainChannels &channels = {});
