/*
 * Test helpers that build a Survey in memory from a SurveyRecipe, for the archive tests. Header
 * values are padded to 16-byte lines and also kept unpadded as parsed fields. The expected reading
 * lines follow from that header, and each gets 16 bytes made from the seed and the line index, so
 * equal recipes give equal surveys. Chosen header fields can be skipped, and chosen reading lines
 * left empty with a reason. Download time, port and file paths are fixed values.
 */
#pragma once

// Surveys built by hand, as a download would fill them: the header lines as
// the unit's memory holds them, every reading line's 16 raw bytes.

#include "download/survey.h"

#include <QMetaType>
#include <QTimeZone>

// Every field is raw header bytes, and the defaults fill each one, so a test sets only what it
// varies.
struct SurveyRecipe
{
    QByteArray client = "ACME SP ";
    QByteArray site = "NORTHDAM";
    QByteArray tube = "I-07";
    QByteArray depth = "0505";
    QByteArray step = "1";
    QByteArray guides = "4";
    QByteArray date = "130524";
    QByteArray time = "101500";
    int seed = 1;
    QList<int> missingLines;       // indexes of lines not read
    QList<int> missingHeaderLines; // fields whose line was skipped
    int block = 2;
};

// Lets a recipe be a QTest data column.
Q_DECLARE_METATYPE(SurveyRecipe)

inline Survey makeSurvey(const SurveyRecipe &recipe = {})
{
    Survey s;
    s.block = recipe.block;
    // The header values in field order; missingHeaderLines indexes into this array.
    const QByteArray values[] = {recipe.client, recipe.site, recipe.tube, recipe.depth, recipe.step,
                                 recipe.guides, "N   ", "01", recipe.date + "  ", recipe.time};
    for (int f = 0; f < BlockHeader::headerFields; ++f) {
        if (recipe.missingHeaderLines.contains(f))
            continue;
        QByteArray line = values[f];
        // The line is padded with zero bytes to 16, while the parsed field keeps the unpadded
        // value.
        line.append(QByteArray(16 - line.size(), '\0'));
        s.headerLines[size_t(f)] = line;
        s.header.fields[size_t(f)] = values[f];
    }
    s.channelLines = QByteArray(48, '\x11');
    // The number of lines follows from the header fields set above.
    s.lines = Survey::expectedLines(s.header, &s.linesNeeded);
    s.linesExpected = int(s.lines.size());
    for (SurveyLine &l : s.lines) {
        // A missing line keeps empty raw bytes and carries a reason instead.
        if (recipe.missingLines.contains(l.index)) {
            l.missingWhy = QStringLiteral("the unit answered \"?\" to the wake-up");
            continue;
        }
        QByteArray raw(16, '\0');
        for (int k = 0; k < 8; ++k) {
            // Eight big-endian 16-bit words. The magnitude stays below 32768, and the top bit is
            // set when index + k + seed is odd. Seed 1, index 0, k 0 gives magnitude 977 with the
            // top bit set: word 0x83D1, bytes 0x83 and 0xD1.
            const int magnitude = (recipe.seed * 977 + l.index * 131 + k * 37) % 32768;
            const quint16 word = quint16(((l.index + k + recipe.seed) % 2 ? 0x8000 : 0) | magnitude);
            raw[2 * k] = char(word >> 8);
            raw[2 * k + 1] = char(word & 0xFF);
        }
        l.raw = raw;
    }
    // Fixed values, so a stored and a loaded survey compare equal.
    s.downloadedUtc = QDateTime(QDate(2026, 12, 1), QTime(9, 30, 0), Qt::UTC);
    s.port = QStringLiteral("/dev/ttyUSB0");
    s.files = {QStringLiteral("/data/a-dat.dat"), QStringLiteral("/data/datiram.dat"),
               QStringLiteral("/data/a-num.dat")};
    return s;
}
