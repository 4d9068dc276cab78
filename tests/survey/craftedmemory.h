#pragma once

// A memory image for the simulator with faults put in by hand: the start
// surveys, then block 2 (150 m at half a metre, 240 lines) with S1 of the
// line at 37.5 m spiked to +12000. Serve it with "--bad-hex" + badHexLine
// and the line at 125.0 m is skipped in the download too.

#include "simprocess.h"

#include <QFile>
#include <QString>

namespace crafted {

inline const QString badHexLine = QStringLiteral("01420"); // block 2, reading line 50: 125.0 m
constexpr int spikedLine = 225;                             // 150.0 - 225 x 0.5 = 37.5 m
constexpr int spikeValue = 12000;

// Where reading line `index` of block `block` lies in the 122880-byte image.
inline qsizetype lineOffset(int block, int index)
{
    return qsizetype(block - 1) * 4096 + (1 + index / 16) * 256 + (index % 16) * 16;
}

// Writes the image to `path` (the simulator makes the start surveys, the
// spike is put in here). False when something failed.
inline bool writeMemory(const QString &path)
{
    {
        SimProcess sim({QStringLiteral("--memory"), path});
        if (!sim.start())
            return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || f.size() != 122880)
        return false;
    QByteArray image = f.readAll();
    const quint16 word = 0x8000 | spikeValue;
    image[lineOffset(2, spikedLine)] = char(word >> 8);
    image[lineOffset(2, spikedLine) + 1] = char(word & 0xFF);
    f.seek(0);
    return f.write(image) == image.size();
}

} // namespace crafted
