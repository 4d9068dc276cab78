#pragma once

// Surveys made up for the benchmarks, as a download would fill them: the
// header lines as the unit's memory holds them, every reading line's 16 bytes.

#include "download/survey.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cstdlib>

// The ten header fields into `s` (each line padded with NULs to 16 bytes)
// and the reading lines their depth asks for, without readings yet.
inline void setBenchHeader(Survey &s, const std::array<QByteArray, BlockHeader::headerFields> &values)
{
    for (int f = 0; f < BlockHeader::headerFields; ++f) {
        s.header.fields[size_t(f)] = values[size_t(f)];
        s.headerLines[size_t(f)] = values[size_t(f)] + QByteArray(16 - values[size_t(f)].size(), '\0');
    }
    s.lines = Survey::expectedLines(s.header, &s.linesNeeded);
    s.linesExpected = int(s.lines.size());
}

// A reading line's 16 bytes from its eight signed values (sign bit set for
// "+", the magnitude at most 32767).
inline QByteArray benchLineBytes(const std::array<int, 8> &values)
{
    QByteArray raw(16, '\0');
    for (int k = 0; k < 8; ++k) {
        const int v = values[size_t(k)];
        const quint16 w = quint16(std::min(std::abs(v), 32767) | (v >= 0 ? 0x8000 : 0));
        raw[2 * k] = char(w >> 8);
        raw[2 * k + 1] = char(w & 0xFF);
    }
    return raw;
}

// Survey n of an archive of many tubes: five clients, varied sites, tubes,
// depths, steps and dates, readings that vary smoothly. `depth` and `step`
// fix those fields ("1500", "0") instead of varying them.
inline Survey generatedSurvey(int n, const QByteArray &depth = {}, const QByteArray &step = {})
{
    static const char *const clients[] = {"ACME SP ", "GEO LAB ", "HYDRO CO", "ROADS   ", "RAIL NET"};
    Survey s;
    s.block = 1 + n % 30;
    setBenchHeader(s, {
        clients[n % 5],
        "SITE" + QByteArray::number(n % 97).rightJustified(4, '0'),
        "T" + QByteArray::number(n % 999).rightJustified(3, '0'),
        depth.isEmpty() ? QByteArray::number(100 + (n * 37) % 400).rightJustified(4, '0') : depth,
        !step.isEmpty() ? step : QByteArray(n % 3 ? "1" : "0"),
        n % 2 ? "4" : "2",
        "N   ",
        QByteArray::number(n % 100).rightJustified(2, '0'),
        QByteArray::number(1 + n % 28).rightJustified(2, '0') + QByteArray::number(1 + n % 12).rightJustified(2, '0')
            + QByteArray::number(20 + n % 7) + "  ",
        QByteArray::number(n % 24).rightJustified(2, '0') + "0000",
    });
    for (SurveyLine &l : s.lines) {
        std::array<int, 8> values{};
        for (int k = 0; k < 8; ++k)
            values[size_t(k)] = (n * 13 + l.index * 7 + k * 101) % 20000 - 10000;
        l.raw = benchLineBytes(values);
    }
    s.downloadedUtc = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addSecs(n * 60);
    s.port = QStringLiteral("/dev/ttyUSB0");
    return s;
}
