#pragma once

#include "link/session.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

class Manager;

// The unit's memory as the PC reads it: block n is page n-1, written as two
// upper-case hexadecimal digits; an address is the page, a line digit 0..F and
// an offset 00..F0, and names one 16-byte line.

// "00" for block 1 .. "1D" for block 30; empty outside 1..30.
QString pageOf(int block);
// page + line digit + offset: memoryAddress(11, 0, 0x40) is "0A040".
QString memoryAddress(int block, int lineDigit, int offset);

// The 16 bytes of a memory read reply: two hexadecimal digits at character
// positions 1, 4, .., 46 (counting from 1). Nothing when the reply is shorter
// or a pair is not hexadecimal (either case of the letters is taken).
std::optional<QByteArray> parseMemoryReply(const QByteArray &reply);

enum class LineRead {
    Ok,           // the line's 16 bytes
    Skipped,      // the wake-up was not answered "!", or the reply was not 16 pairs
    NotConnected, // the unit fell silent: reported and the session ended
};

// One memory line after a wake-up whose result is given: on "!" the address
// goes into Text17, "a" + address + CR goes out and the 50-byte reply is read.
// `raw` gets the reply as read, when asked for.
LineRead readMemoryLine(Manager &m, SerialSession::Wake wake, const QString &address,
                        QByteArray *bytes, QByteArray *raw = nullptr);

// The ten header lines of a block (line digit 0, offsets 00 to 90), one field
// each from byte 0, read after Begin: the first after the timed wake-up, each
// further one after its own untimed wake-up. A line the unit did not give is
// left empty and counted in `skipped`. Nothing when the unit fell silent
// (reported, and the session ended).
using HeaderLines = std::array<QByteArray, 10>;
std::optional<HeaderLines> readHeaderLines(Manager &m, int block, int *skipped);
