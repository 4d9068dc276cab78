#include "memory.h"

#include "core/manager.h"

namespace {
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

QString pageOf(int block)
{
    if (block < 1 || block > 30)
        return {};
    return QStringLiteral("%1").arg(block - 1, 2, 16, QLatin1Char('0')).toUpper();
}

QString memoryAddress(int block, int lineDigit, int offset)
{
    return pageOf(block) + QString::number(lineDigit, 16).toUpper()
        + QStringLiteral("%1").arg(offset, 2, 16, QLatin1Char('0')).toUpper();
}

std::optional<QByteArray> parseMemoryReply(const QByteArray &reply)
{
    if (reply.size() < 47)
        return std::nullopt;
    QByteArray bytes(16, '\0');
    for (int k = 0; k < 16; ++k) {
        const int hi = hexDigit(reply[3 * k]);
        const int lo = hexDigit(reply[3 * k + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[k] = char(hi * 16 + lo);
    }
    return bytes;
}

LineRead readMemoryLine(Manager &m, SerialSession::Wake wake, const QString &address,
                        QByteArray *bytes, QByteArray *raw)
{
    if (wake == SerialSession::Wake::NotConnected)
        return LineRead::NotConnected;
    if (wake != SerialSession::Wake::Ready)
        return LineRead::Skipped;
    SerialSession &s = m.session();
    m.setBox(Box::Text17, address);
    s.send("a" + address.toLatin1());
    const std::optional<QByteArray> reply = s.byteWait(50);
    if (!reply)
        return LineRead::NotConnected;
    if (raw)
        *raw = *reply;
    const std::optional<QByteArray> line = parseMemoryReply(*reply);
    if (!line)
        return LineRead::Skipped;
    if (bytes)
        *bytes = *line;
    return LineRead::Ok;
}

std::optional<HeaderLines> readHeaderLines(Manager &m, int block, int *skipped)
{
    SerialSession &s = m.session();
    HeaderLines lines;
    for (size_t i = 0; i < lines.size(); ++i) {
        const SerialSession::Wake wake = i == 0 ? s.wakeUp() : s.untimedWakeUp();
        switch (readMemoryLine(m, wake, memoryAddress(block, 0, int(i) * 0x10), &lines[i])) {
        case LineRead::Ok:
            break;
        case LineRead::Skipped:
            ++*skipped;
            break;
        case LineRead::NotConnected:
            return std::nullopt;
        }
    }
    return lines;
}
