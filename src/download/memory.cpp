/*
 * Turns a block number into the unit's memory address text and reads 16-byte memory lines over the
 * serial session. readMemoryLine makes one read per try after a wake-up, and tries again when the
 * wake-up answer is wrong or the reply does not parse. readHeaderLines calls it for a block's ten
 * header lines. A lost connection ends both with nothing.
 */
#include "memory.h"

#include "core/unit.h"
#include "core/operator.h"
#include "link/protocol.h"

QString pageOf(int block)
{
    return QString::fromLatin1(protocol::page(block));
}

QString memoryAddress(int block, int lineDigit, int offset)
{
    // The offset is padded to two upper-case hex digits, so offset 5 gives "05" and 0x40 gives
    // "40", after the page and the single line digit.
    return pageOf(block) + QString::number(lineDigit, 16).toUpper()
        + QStringLiteral("%1").arg(offset, 2, 16, QLatin1Char('0')).toUpper();
}

LineRead readMemoryLine(Unit &m, SerialSession::Wake wake, const QString &address,
                        QByteArray *bytes, QByteArray *replyRead, QString *why)
{
    SerialSession &s = m.session();
    QString missing;
    // Attempts run from 0 to memoryLineRetries, so there are at most three tries; the caller's
    // wake result is used only for the first.
    for (int attempt = 0; attempt <= memoryLineRetries; ++attempt) {
        if (attempt > 0)
            wake = s.untimedWakeUp();
        if (wake == SerialSession::Wake::NotConnected)
            return LineRead::NotConnected;
        if (wake != SerialSession::Wake::Ready) {
            // Each failed try overwrites this reason, so only the last failure reaches `why`.
            missing = QStringLiteral("the unit answered \"%1\" to the wake-up")
                          .arg(protocol::quoted(s.lastReply()));
            continue;
        }
        m.op().showMemoryAddress(address);
        s.send(protocol::memoryRead(address.toLatin1()));
        const std::optional<QByteArray> reply = s.byteWait(protocol::memoryReplyBytes);
        // A reply that never comes ends the read at once, with no retry.
        if (!reply)
            return LineRead::NotConnected;
        // The raw reply is handed out before parsing, so a malformed reply can still be inspected.
        if (replyRead)
            *replyRead = *reply;
        const std::optional<QByteArray> line = protocol::parseMemoryReply(*reply);
        if (!line) {
            missing = QStringLiteral("the reply was not 16 hex pairs");
            continue;
        }
        if (bytes)
            *bytes = *line;
        return LineRead::Ok;
    }
    if (why)
        *why = missing;
    return LineRead::Skipped;
}

std::optional<HeaderLines> readHeaderLines(Unit &m, int block)
{
    SerialSession &s = m.session();
    HeaderLines h;
    for (size_t i = 0; i < h.lines.size(); ++i) {
        const SerialSession::Wake wake = i == 0 ? s.wakeUp() : s.untimedWakeUp();
        // Line digit 0 with offsets i * 0x10, so the ten lines are 00, 10, ... 90.
        switch (readMemoryLine(m, wake, memoryAddress(block, 0, int(i) * 0x10), &h.lines[i], nullptr,
                               &h.missingWhy[i])) {
        case LineRead::Ok:
            break;
        case LineRead::Skipped:
            h.lines[i].clear();
            ++h.skipped;
            break;
        case LineRead::NotConnected:
            // One lost connection throws away every header line already read.
            return std::nullopt;
        }
    }
    return h;
}
