/*
 * Builds the byte strings of the commands the PC sends to the unit, decodes a memory read reply,
 * and computes how long bytes take on the line.
 */
#include "protocol.h"

namespace protocol {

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

QByteArray wakeUp()
{
    return QByteArray(1, wakeByte);
}

bool isAwake(const QByteArray &answer)
{
    return answer == "!";
}

QByteArray frame(const QByteArray &command)
{
    return command + '\r';
}

QByteArray page(int block)
{
    if (block < 1 || block > 30)
        return {};
    // Block 1 gives "00", block 16 gives "0F", and block 30 gives "1D".
    return QByteArray::number(block - 1, 16).toUpper().rightJustified(2, '0');
}

QByteArray memoryRead(const QByteArray &address)
{
    return 'a' + address;
}

std::optional<QByteArray> parseMemoryReply(const QByteArray &reply)
{
    // Pair k sits at indices 3k and 3k+1, so the last pair ends at index 46: 47 characters are
    // enough, without the final separator.
    if (reply.size() < 3 * memoryLineBytes - 1)
        return std::nullopt;
    QByteArray bytes(memoryLineBytes, '\0');
    for (int k = 0; k < memoryLineBytes; ++k) {
        const int hi = hexDigit(reply[3 * k]);
        const int lo = hexDigit(reply[3 * k + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[k] = char(hi * 16 + lo);
    }
    return bytes;
}

QByteArray headerWrite(int block, const QByteArray &fields)
{
    return 'C' + page(block) + "000" + fields;
}

QByteArray closing()
{
    return QByteArrayLiteral("b000F500");
}

QByteArray zeroGain(int block, const QByteArray &fields)
{
    return 'D' + page(block) + "000" + fields;
}

QByteArray cycleDelay(const QByteArray &value)
{
    return "b000F0" + value;
}

QByteArray clockRead()
{
    return QByteArrayLiteral("H");
}

QByteArray clockWrite(const QByteArray &yymmddhhmmss)
{
    return 'G' + yymmddhhmmss;
}

int wireMs(int bytes)
{
    // This is an integer ceiling: 50 bytes take (500000 + 9599) / 9600 = 53 ms.
    return (bytes * bitsPerByte * 1000 + baud - 1) / baud;
}

QString quoted(const QByteArray &bytes)
{
    QString text;
    for (char c : bytes) {
        const auto u = uchar(c);
        // Bytes 0x20 to 0x7E pass through, and any other byte becomes \x followed by two
        // lower-case hex digits, so CR is shown as "\x0d".
        if (u >= 0x20 && u < 0x7F)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return text;
}

} // namespace protocol
