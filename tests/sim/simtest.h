#pragma once

#include "rawline.h"
#include "simprocess.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <memory>


// Opens the simulator's line and fails the current test when it cannot.
#define OPEN_LINE(var, sim)                                         \
    RawLine var((sim).device());                                    \
    QVERIFY2(var.isOpen(), qPrintable("cannot open " + (sim).device()));

// Waits until `done` holds, checking about every millisecond: what it looks
// at (the simulator's log) shows up within a loop turn of the simulator.
template<typename Check>
bool waitUntil(Check done, int timeoutMs = 30000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

// Waits until the simulator has logged `count` bytes received from the PC in
// all (markers of SimProcess::markLog() not counted).
inline bool waitForReceived(const SimProcess &sim, qsizetype count, int timeoutMs = 30000)
{
    return waitUntil([&] { return sim.received().size() >= count; }, timeoutMs);
}

// What the simulator logged as sent after it had received more than `from`
// and at most `to` bytes from the PC, in all.
inline QByteArray sentBetween(const SimProcess &sim, qsizetype from, qsizetype to)
{
    QByteArray sent;
    qsizetype received = 0;
    for (const SimLogEntry &entry : sim.log()) {
        if (entry.fromPc)
            received += entry.bytes.size();
        else if (received > from && received <= to)
            sent += entry.bytes;
    }
    return sent;
}

// What the simulator sent in reply to the bytes written on `line` from its
// `from`-th byte on, once it is done with them. The simulator handles the
// bytes it has read, and sends what is due at once, before it reads on; so
// when it has logged all of them as received, then `marker` written after
// them, its log holds every byte it sent in reply. The marker reaches the
// unit like any bytes: the default, a lone carriage return, is noted and
// ignored while the unit is asleep, and is an empty command while it is
// awake. All bytes on the line must come from `line`. When the simulator
// does not log the bytes, a text that says so (and fails any comparison).
inline QByteArray sentInReply(const SimProcess &sim, RawLine &line, qsizetype from,
                              const QByteArray &marker = QByteArrayLiteral("\r"))
{
    const qsizetype to = line.written().size();
    if (!waitForReceived(sim, to))
        return QByteArrayLiteral("(the simulator did not log the bytes as received)");
    line.write(marker);
    if (!waitForReceived(sim, to + marker.size()))
        return QByteArrayLiteral("(the simulator did not log the marker)");
    return sentBetween(sim, from, to);
}

// The same, and read off the line as well: the bytes when the line brought
// exactly those and nothing more, else a text that says what differed.
inline QByteArray replyOnLine(const SimProcess &sim, RawLine &line, qsizetype from,
                              const QByteArray &marker = QByteArrayLiteral("\r"))
{
    const QByteArray logged = sentInReply(sim, line, from, marker);
    if (logged.startsWith("(the simulator did not"))
        return logged;
    // Sent, so on its way: waiting long costs nothing unless it is lost.
    const QByteArray onLine = line.read(int(logged.size()), 30000);
    const QByteArray more = line.readNow();
    if (onLine == logged && more.isEmpty())
        return logged;
    return "(logged \"" + logged + "\", the line brought \"" + onLine + "\" then \"" + more + "\")";
}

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
