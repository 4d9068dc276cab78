#pragma once

#include "download/exportfiles.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// One survey as the PC came to know it: the block's header as read, and every
// reading line the header's depth asks for, in download order (the deepest
// first), the ones that could not be read marked as missing with the reason.
//
// Raw bytes are the truth: the export files are made from them, byte for
// byte, and so is everything shown. The decoded forms below are for reading.

// One 16-bit stored reading: bit 15 is the sign ("+" when set), bits 0..14
// the magnitude. "-00000" and "+00000" are different words.
struct Reading
{
    quint16 word = 0;
    bool positive() const { return word & 0x8000; }
    int magnitude() const { return word & 0x7FFF; }
    // Signed value (both zeros give 0).
    int value() const { return positive() ? magnitude() : -magnitude(); }
    // Sign and five digits, as the export files write it: "+01234".
    QByteArray text() const;
    // The word that gives `text` ("+01234", "-00000"); nothing when it is not
    // a sign and five digits up to 32767.
    static std::optional<Reading> fromText(QByteArrayView text);
};

struct SurveyLine
{
    int index = 0;      // 0..239: line digit 1 + index / 16, offset (index % 16) * 16
    double depth = 0;   // metres
    QByteArray raw;     // the 16 bytes the unit holds; empty when the line is missing
    QString missingWhy; // why it is missing ("the unit answered "!!" to the wake-up", ...)

    bool missing() const { return raw.size() != 16; }
    // Word k (0..7) of the line, high byte first.
    Reading reading(int k) const;
};

struct Survey
{
    int block = 0; // 1..30; 0 when not known (imported from files)

    // The ten header lines (offsets 00..90) as the unit gave them, 16 bytes
    // each; an empty one was not read (skipped, or not known after an import).
    std::array<QByteArray, BlockHeader::headerFields> headerLines;
    // The ten fields as the export files use them (each cut from its line,
    // a "," in the depth turned into ".").
    SurveyHeader header;
    // Zero, gain and point (line 0, offsets A0..C0) when known.
    std::optional<QByteArray> channelLines;

    QList<SurveyLine> lines; // every line the depth needs (at most 240), deepest first
    int linesExpected = 0;   // lines the header's depth needs, capped at 240
    int linesNeeded = 0;     // lines the header's depth needs, without the cap
    int linesRead() const;

    QDateTime downloadedUtc;
    QString port;        // the device it came from
    QStringList files;   // where its export files were written

    bool halfMetreSteps() const { return header.halfMetreSteps(); }
    bool fourGuides() const { return header.fourGuides(); }
    double step() const { return depthStep(halfMetreSteps()); }
    // The header's depth in metres ("0505" is 50.5).
    double depth() const;
    bool complete() const;
    QString headerText(BlockHeader::Field f) const { return QString::fromLatin1(header.value(f)); }

    // The export files made from this survey, byte for byte what the download
    // wrote: the survey header file, "datiram.dat" and the readings table.
    QByteArray surveyHeaderBytes() const;
    QByteArray workingFileBytes() const;
    QByteArray readingsTableBytes() const;
    QString stem() const { return exportStem(header); }

    // The lines a header's depth asks for, without their readings.
    static QList<SurveyLine> expectedLines(const SurveyHeader &header, int *needed = nullptr);
};
