/*
 * Holds the memory image as one flat byte array and writes header fields, channel values and
 * readings at fixed offsets inside a page's block, page p starting at p * BlockSize. A header
 * write blank-pads each field into its own 16-byte line and clears that page's readings. load and
 * save move the whole image to and from a file.
 */
#include "unitmemory.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdlib>

namespace {

// Where each field of a header write lands: header line offset and width.
struct FieldPlace { int lineOffset; int width; };
// Fields are taken from the wire text in this order, so it must match the wire layout; the widths
// sum to 44, HeaderWireSize.
constexpr FieldPlace HeaderPlaces[] = {
    {0x00, 8}, // client
    {0x10, 8}, // site
    {0x20, 4}, // tube
    {0x30, 4}, // depth
    {0x40, 1}, // step
    {0x50, 1}, // guides
    {0x60, 4}, // north
    {0x70, 2}, // readout
    {0x80, 6}, // date (DDMMYY, then blanks)
    {0x90, 6}, // time (hhmmss, then blanks)
};
// Ten header lines cover offsets 00..90, so the channel lines start right after them at A0.
constexpr int HeaderLines = 10;

} // namespace

UnitMemory::UnitMemory()
    : bytes_(Size, '\0')
{
}

QByteArray UnitMemory::line(int byteAddress) const
{
    return bytes_.mid(byteAddress, LineSize);
}

void UnitMemory::putText(int byteAddress, QByteArrayView text)
{
    std::copy(text.begin(), text.end(), bytes_.begin() + byteAddress);
}

void UnitMemory::writeHeader(int page, QByteArrayView fields)
{
    Q_ASSERT(fields.size() == HeaderWireSize && page >= 0 && page < Blocks);
    const int base = page * BlockSize;
    int from = 0;
    for (const FieldPlace &place : HeaderPlaces) {
        // Each line starts as blanks, so the bytes after a short field become spaces rather than
        // earlier contents.
        QByteArray line(LineSize, ' ');
        std::copy_n(fields.begin() + from, place.width, line.begin());
        putText(base + place.lineOffset, line);
        from += place.width;
    }
    // Zeroes bytes 256..4095 of the block, exactly the 240 reading lines (256 + 240 * 16 = 4096).
    std::fill(bytes_.begin() + base + 256, bytes_.begin() + base + BlockSize, '\0');
}

void UnitMemory::writeChannels(int page, QByteArrayView fields)
{
    Q_ASSERT(fields.size() == ChannelWireSize && page >= 0 && page < Blocks);
    const int base = page * BlockSize + HeaderLines * LineSize;
    const QByteArray blanks(LineSize, ' ');
    // All three channel lines are blanked first, because the point field fills only one byte of
    // line C0.
    for (int i = 0; i < 3; ++i)
        putText(base + i * LineSize, blanks);
    putText(base, fields.sliced(0, 14));            // gain1, zero1
    putText(base + LineSize, fields.sliced(14, 14)); // gain2, zero2
    putText(base + 2 * LineSize, fields.sliced(28, 1)); // point
}

void UnitMemory::setReadings(int page, int index, const std::array<int, 8> &values)
{
    Q_ASSERT(index >= 0 && index < ReadingLines);
    // Reading lines follow the 256 header bytes; each word is stored high byte first.
    int at = page * BlockSize + 256 + index * LineSize;
    for (int value : values) {
        const quint16 word = encodeReading(value);
        bytes_[at++] = char(word >> 8);
        bytes_[at++] = char(word & 0xFF);
    }
}

bool UnitMemory::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read memory file %1: %2").arg(path, file.errorString());
        return false;
    }
    // Asking for one byte more than Size lets an oversized file be told apart from an exact image
    // without reading all of it.
    const QByteArray data = file.read(Size + 1);
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read memory file %1: %2").arg(path, file.errorString());
        return false;
    }
    if (data.size() != Size) {
        *error = QStringLiteral("memory file %1 holds %2%3 bytes, a memory image is exactly %4 bytes (30 blocks of 4096)")
                     .arg(path, data.size() > Size ? QStringLiteral("more than ") : QString())
                     .arg(data.size() > Size ? Size : data.size())
                     .arg(Size);
        return false;
    }
    bytes_ = data;
    return true;
}

bool UnitMemory::save(const QString &path, QString *error) const
{
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves any existing file as
    // it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes_) != bytes_.size() || !file.commit()) {
        *error = QStringLiteral("cannot write memory file %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QByteArray defaultHeaderFields(int block)
{
    // The block number is right-justified to two characters: block 3 gives "CLIENT 3", block 12
    // gives "CLIENT12".
    return "CLIENT" + QByteArray::number(block).rightJustified(2, ' ')
        + "SITE0000" "T   " "0000" "1" "2" "+000" "00" "DDMMYY" "hhmmss";
}

QByteArray defaultChannelFields()
{
    return QByteArrayLiteral("+1.0000+0.0000+1.0000+0.00000");
}

quint16 encodeReading(int value)
{
    // Worked values: 5 gives 0x8005, 0 gives 0x8000, -5 gives 0x0005, and -40000 is clamped to
    // give 0x7FFF.
    const int magnitude = std::min(std::abs(value), 32767);
    return quint16(magnitude | (value >= 0 ? 0x8000 : 0));
}
