#pragma once

#include <QByteArray>
#include <QString>
#include <array>

// The 77-byte header record of one memory block: fifteen fixed-width text
// fields, one byte per character (Latin-1 on disk).
struct BlockHeader
{
    enum Field {
        client, site, tubeNo, depth, step, guidesNo, north, readoutNo, date, time,
        point, gain1, gain2, zero1, zero2,
        FieldCount
    };

    static constexpr int size = 77;
    static constexpr int headerFields = 10; // client .. time; the rest are the channel fields

    static int width(Field f);
    static int offset(Field f);

    BlockHeader() { bytes.fill(' '); }

    QByteArray value(Field f) const;
    // Fits the bytes to the field: padded with blanks or cut.
    void setValue(Field f, const QByteArray &raw);
    // The same for editor text (visible forms of control bytes turned back).
    void setText(Field f, const QString &shown);
    QString text(Field f) const;

    QByteArray record() const { return QByteArray(bytes.data(), size); }
    static BlockHeader fromRecord(const QByteArray &record);

    bool operator==(const BlockHeader &) const = default;

    std::array<char, size> bytes;
};

// Default header of block n (1..30): "CLIENT" and n in two characters, then
// "SITE0000", "T   ", "0000", "1", "2", "+000", "00", "DDMMYY  ", "hhmmss  ",
// "0", "+1.0000", "+1.0000", "+0.0000", "+0.0000".
BlockHeader defaultHeader(int n);

// EditorField text <-> stored bytes. Every byte is kept: printable Latin-1 stays
// itself, control bytes are shown as visible stand-ins that turn back into the
// same byte when stored.
QString bytesToText(const QByteArray &bytes);
QByteArray textToBytes(const QString &text);
// Whether every character has a byte: Latin-1 and the stand-ins above.
bool storableText(QStringView text);
