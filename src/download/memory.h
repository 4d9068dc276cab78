#pragma once

#include "link/session.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

class Unit;

// The unit's memory as the PC reads it: block n is page n-1, written as two
// upper-case hexadecimal digits; an address is the page, a line digit 0..F and
// an offset 00..F0, and names one 16-byte line.

// "00" for block 1 .. "1D" for block 30; empty outside 1..30.
QString pageOf(int block);
// page + line digit + offset: memoryAddress(11, 0, 0x40) is "0A040".
QString memoryAddress(int block, int lineDigit, int offset);

enum class LineRead {
    Ok,           // the line's 16 bytes
    Skipped,      // every attempt was answered with something other than "!", or not 16 pairs
    NotConnected, // the unit fell silent or the line failed: reported and the session ended
};

// A line that does not come is asked for again this many more times, each
// after its own untimed wake-up, before it is skipped.
constexpr int memoryLineRetries = 2;

// One memory line after a wake-up whose result is given: on "!" the address
// is shown to the operator, the memory read command goes out and the 50-byte
// reply is read. A wake-up answered otherwise, or a reply that is not 16 hexadecimal
// pairs, is tried again after an untimed wake-up, up to memoryLineRetries
// times. `bytes` gets the line's 16 bytes, `reply` the last 50-byte reply as
// read, `why` why the line is missing.
LineRead readMemoryLine(Unit &m, SerialSession::Wake wake, const QString &address,
                        QByteArray *bytes, QByteArray *reply = nullptr, QString *why = nullptr);

// The ten header lines of a block (line digit 0, offsets 00 to 90), each the
// 16 bytes the unit holds, read after Begin: the first after the timed
// wake-up, each further one after its own untimed wake-up. A line the unit
// did not give is left empty, with the reason, and counted in `skipped`.
struct HeaderLines
{
    std::array<QByteArray, 10> lines;
    std::array<QString, 10> missingWhy;
    int skipped = 0;
};
// Nothing when the unit fell silent (reported, and the session ended).
std::optional<HeaderLines> readHeaderLines(Unit &m, int block);
