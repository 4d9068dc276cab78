// The unit's memory: 30 blocks of 4096 bytes, addressed in 16-byte lines.
// Block n is page n-1. Line 0 of a page holds the header (one field per
// 16-byte line at offsets 00..90, the channel values at A0..C0); lines 1..F
// hold up to 240 reading lines of eight 16-bit words, the deepest first.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>

class UnitMemory {
public:
    static constexpr int Blocks = 30;
    static constexpr int BlockSize = 4096;
    static constexpr int LineSize = 16;
    static constexpr int Size = Blocks * BlockSize;
    static constexpr int ReadingLines = 240;
    static constexpr int HeaderWireSize = 44;   // fields of a header write
    static constexpr int ChannelWireSize = 29;  // fields of a zero/gain write

    UnitMemory();

    // The 16 bytes at a line-aligned byte address below Size.
    QByteArray line(int byteAddress) const;

    // Stores the 44 characters of a header write (client 8, site 8, tube 4,
    // depth 4, step 1, guides 1, north 4, readout 2, date 6, time 6) into
    // the header lines of the page, and erases its readings.
    void writeHeader(int page, QByteArrayView fields);

    // Stores the 29 characters of a zero/gain write (gain1 7, zero1 7,
    // gain2 7, zero2 7, point 1) into lines A0, B0, C0 of the page.
    void writeChannels(int page, QByteArrayView fields);

    // Sets reading line `index` (0..239) of a page to eight signed values,
    // each clamped to +-32767 and stored as sign flag plus magnitude.
    void setReadings(int page, int index, const std::array<int, 8> &values);

    // The whole image, for loading and saving.
    const QByteArray &image() const { return bytes_; }

    // Reads an image file; false with a reason when it cannot be read or is
    // not exactly Size bytes.
    bool load(const QString &path, QString *error);

    // Writes the image to a temporary file beside `path`, then renames it.
    bool save(const QString &path, QString *error) const;

private:
    void putText(int byteAddress, QByteArrayView text);

    QByteArray bytes_;
};

// The 44 wire characters of a block's default header ("CLIENT n" etc.).
QByteArray defaultHeaderFields(int block);

// The 29 wire characters of the default channel values.
QByteArray defaultChannelFields();

// Encodes a signed reading as the unit stores it: bit 15 set for zero and
// positive values, bits 0..14 the magnitude (clamped to 32767).
quint16 encodeReading(int value);
