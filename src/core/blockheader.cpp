/*
 * Keeps a block's 77-byte header as one fixed array and reads or writes each field at an offset
 * summed at compile time from the widths in headerFieldTable. Values are cut or blank-padded to
 * their field, so the record stays exactly 77 bytes whatever is put in. bytesToText and
 * textToBytes map each byte to one character and back, and storableText tells whether textToBytes
 * can keep every character without writing '?'.
 */
#include "blockheader.h"

#include "headerfields.h"

namespace {
// The fields follow one another without gaps, in the order of the table.
constexpr std::array<int, BlockHeader::FieldCount> offsets = [] {
    // Each offset is the previous one plus the previous field's width, starting at 0: client 0,
    // site 8, tubeNo 16, and point 48 after the eight-byte time at 40.
    std::array<int, BlockHeader::FieldCount> at{};
    for (size_t i = 1; i < at.size(); ++i)
        at[i] = at[i - 1] + headerFieldTable[i - 1].recordWidth;
    return at;
}();
// The widths must fill the record exactly, so value() and setValue() never run past the end of
// bytes.
static_assert(offsets.back() + headerFieldTable.back().recordWidth == BlockHeader::size);

// Control bytes 0x00-0x1F and 0x7F use the Unicode control pictures; the C1
// range 0x80-0x9F goes to the private use area at U+E080.
constexpr char16_t controlPictures = 0x2400;
constexpr char16_t deletePicture = 0x2421;
constexpr char16_t c1Base = 0xE000;
} // namespace

int BlockHeader::width(Field f) { return headerFieldTable[size_t(f)].recordWidth; }
int BlockHeader::offset(Field f) { return offsets[size_t(f)]; }

QByteArray BlockHeader::value(Field f) const
{
    return QByteArray(bytes.data() + offset(f), width(f));
}

void BlockHeader::setValue(Field f, const QByteArray &raw)
{
    const int w = width(f);
    char *dst = bytes.data() + offset(f);
    // Example: a width of 4 and raw "T1" store "T1  "; raw "T12345" stores "T123".
    for (int i = 0; i < w; ++i)
        dst[i] = i < raw.size() ? raw[i] : ' ';
}

void BlockHeader::setText(Field f, const QString &shown)
{
    setValue(f, textToBytes(shown));
}

QString BlockHeader::text(Field f) const
{
    return bytesToText(value(f));
}

BlockHeader BlockHeader::fromRecord(const QByteArray &record)
{
    BlockHeader h;
    // A short record leaves the remaining bytes as the constructor's blanks, and bytes past 77 are
    // ignored.
    for (int i = 0; i < size && i < record.size(); ++i)
        h.bytes[size_t(i)] = record[i];
    return h;
}

BlockHeader defaultHeader(int n)
{
    BlockHeader h;
    // n=5 gives "CLIENT 5"; a three-digit number is not padded, and setValue cuts it to eight
    // bytes, so 123 gives "CLIENT12".
    h.setValue(BlockHeader::client, "CLIENT" + QByteArray::number(n).rightJustified(2, ' '));
    h.setValue(BlockHeader::site, "SITE0000");
    h.setValue(BlockHeader::tubeNo, "T   ");
    h.setValue(BlockHeader::depth, "0000");
    h.setValue(BlockHeader::step, "1");
    h.setValue(BlockHeader::guidesNo, "2");
    h.setValue(BlockHeader::north, "+000");
    h.setValue(BlockHeader::readoutNo, "00");
    h.setValue(BlockHeader::date, "DDMMYY  ");
    h.setValue(BlockHeader::time, "hhmmss  ");
    h.setValue(BlockHeader::point, "0");
    h.setValue(BlockHeader::gain1, "+1.0000");
    h.setValue(BlockHeader::gain2, "+1.0000");
    h.setValue(BlockHeader::zero1, "+0.0000");
    h.setValue(BlockHeader::zero2, "+0.0000");
    return h;
}

QString bytesToText(const QByteArray &bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Example: 0x1B becomes U+241B, 0x7F becomes U+2421 and 0x85 becomes U+E085; every other
        // byte becomes the Latin-1 character with the same code.
        if (b < 0x20)
            s += QChar(char16_t(controlPictures + b));
        else if (b == 0x7F)
            s += QChar(deletePicture);
        else if (b >= 0x80 && b < 0xA0)
            s += QChar(char16_t(c1Base + b));
        else
            s += QChar(char16_t(b));
    }
    return s;
}

QByteArray textToBytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar qc : text) {
        const char16_t u = qc.unicode();
        if (u >= controlPictures && u < controlPictures + 0x20)
            out += char(u - controlPictures);
        else if (u == deletePicture)
            out += char(0x7F);
        else if (u >= c1Base + 0x80 && u < c1Base + 0xA0)
            out += char(u - c1Base);
        else if (u < 0x100)
            out += char(u);
        else
            out += '?'; // not representable: the editor refuses such characters
    }
    return out;
}

bool storableText(QStringView text)
{
    for (QChar qc : text) {
        const char16_t u = qc.unicode();
        const bool standIn = (u >= controlPictures && u < controlPictures + 0x20) || u == deletePicture
            || (u >= c1Base + 0x80 && u < c1Base + 0xA0);
        if (u >= 0x100 && !standIn)
            return false;
    }
    return true;
}
