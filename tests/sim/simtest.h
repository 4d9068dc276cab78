#pragma once

#include "rawline.h"
#include "simprocess.h"

#include <QTest>

#include <memory>


// Opens the simulator's line and fails the current test when it cannot.
#define OPEN_LINE(var, sim)                                         \
    RawLine var((sim).device());                                    \
    QVERIFY2(var.isOpen(), qPrintable("cannot open " + (sim).device()));

// The 50 bytes a memory read of `line` (16 bytes) draws.
inline QByteArray memoryReply(const QByteArray &line)
{
    return line.toHex(' ').toUpper() + " \r\n";
}

// A header field as its memory line holds it: the text, then blanks to 16.
inline QByteArray headerLine(const QByteArray &text)
{
    return text.leftJustified(16, ' ');
}

// The 16 bytes of a memory read reply, or empty when it is not 16 hex pairs.
inline QByteArray replyBytes(const QByteArray &reply)
{
    if (reply.size() < 47)
        return {};
    QByteArray bytes;
    for (int k = 0; k < 16; ++k) {
        bool ok = false;
        const int value = reply.mid(3 * k, 2).toInt(&ok, 16);
        if (!ok)
            return {};
        bytes.append(char(value));
    }
    return bytes;
}

// Reading word k of a line as a signed value: bit 15 set is "+".
inline int readingValue(const QByteArray &line, int k)
{
    const int word = (quint8(line[2 * k]) << 8) | quint8(line[2 * k + 1]);
    const int magnitude = word & 0x7FFF;
    return (word & 0x8000) ? magnitude : -magnitude;
}
