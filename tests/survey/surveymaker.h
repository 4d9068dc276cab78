#pragma once

// Small surveys made by hand for the check, the comparison and the view.

#include "download/survey.h"

#include <array>
#include <cmath>
#include <functional>

// The readings of one line from its depth.
using Profile = std::function<std::array<int, 8>(double depth)>;

// A bending tube like the simulator's: slow waves and a drift, both signs.
inline std::array<int, 8> bentTube(double d)
{
    const int a = int(std::lround(2600.0 * std::sin(d / 23.0) + 900.0 * std::sin(d / 6.1) + 12.0 * d - 800.0));
    const int b = int(std::lround(-1800.0 * std::cos(d / 17.0) + 500.0 * std::sin(d / 4.3) + 300.0));
    return {a + 14, b - 9, -a + 14, -b - 9, b + 14, -a - 9, -b + 14, a - 9};
}

// A stored word: bit 15 set for "+", magnitude capped at 32767.
inline quint16 readingWord(int value)
{
    return quint16(std::min(std::abs(value), 32767) | (value >= 0 ? 0x8000 : 0));
}

inline QByteArray memoryLine(const std::array<int, 8> &values)
{
    QByteArray raw;
    for (int v : values) {
        const quint16 w = readingWord(v);
        raw += char(w >> 8);
        raw += char(w & 0xFF);
    }
    return raw;
}

// A survey of block `block` with the header's depth ("0505"), step ("0" half
// a metre) and guides ("4" or "2"); every line the depth needs (at most 240)
// read with the profile.
inline Survey makeSurvey(const QByteArray &depth, const QByteArray &step, const QByteArray &guides = "2",
                         const Profile &profile = bentTube, int block = 2)
{
    Survey s;
    s.block = block;
    const QByteArray fields[] = {"ACME SP ", "NORTHDAM", "I-07", depth, step, guides, "+045", "01", "130524", "104507"};
    for (int i = 0; i < BlockHeader::headerFields; ++i) {
        s.header.fields[size_t(i)] = fields[i];
        s.headerLines[size_t(i)] = fields[i].leftJustified(16, ' ');
    }
    s.lines = Survey::expectedLines(s.header, &s.linesNeeded);
    s.linesExpected = int(s.lines.size());
    for (SurveyLine &l : s.lines)
        l.raw = memoryLine(profile(l.depth));
    return s;
}

// Sets one reading of a line.
inline void setReading(Survey &s, int index, int channel, int value)
{
    const quint16 w = readingWord(value);
    s.lines[index].raw[2 * channel] = char(w >> 8);
    s.lines[index].raw[2 * channel + 1] = char(w & 0xFF);
}

inline void dropLine(Survey &s, int index, const QString &why = QStringLiteral("the unit's reply was not hex"))
{
    s.lines[index].raw.clear();
    s.lines[index].missingWhy = why;
}
