#pragma once

#include "core/blockheader.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>

// The export files of a download: the survey header file (stem + "dat.dat"),
// the working file "datiram.dat" and the readings table (stem + "num.dat").
// Everything here is bytes as they go on disk, one byte a character
// (Latin-1: "à" is 0xE0).

// The names of the three files: stem + "dat.dat", "datiram.dat" and stem +
// "num.dat". A mark (the temporary names of a download under way) goes
// before ".dat": stem + "dat" + mark + ".dat".
struct ExportFileNames
{
    QString header;
    QString working;
    QString table;
};
ExportFileNames exportFileNames(const QString &stem, const QString &mark = {});

inline const QString workingFileName = exportFileNames({}).working;
// What the names of the survey header file and the readings table end in.
inline const QString headerFileSuffix = exportFileNames({}).header;
inline const QString tableFileSuffix = exportFileNames({}).table;

// The ten header texts of a block as the unit's memory holds them, every
// byte kept (trailing blanks too); a field whose line was skipped is empty.
struct SurveyHeader
{
    std::array<QByteArray, BlockHeader::headerFields> fields;

    QByteArray value(BlockHeader::Field f) const { return fields[size_t(f)]; }
    // Step "0" is half a metre, anything else a metre.
    bool halfMetreSteps() const { return value(BlockHeader::step) == "0"; }
    bool fourGuides() const { return value(BlockHeader::guidesNo) == "4"; }
};

// One record of "datiram.dat" and of the readings table: a 40-byte text, the
// 7-byte depth field, eight 8-byte value fields and carriage return + blank;
// 113 bytes, every field filled with blanks (a longer text is cut).
struct ExportLine
{
    static constexpr int size = 113;
    static constexpr int textWidth = 40;
    static constexpr int depthAt = 40;
    static constexpr int depthWidth = 7;
    static constexpr int valuesAt = 47;
    static constexpr int valueWidth = 8;
    static constexpr int values = 8;

    QByteArray text;
    QByteArray depth;
    std::array<QByteArray, values> value;

    QByteArray record() const;
};

// One record of the survey header file: 40 bytes of text and carriage
// return + blank.
struct ExportHeaderLine
{
    static constexpr int size = 42;
    QByteArray text;
    QByteArray record() const;
};

// One stored reading as text: four hexadecimal digits (either case, most
// significant first) give the sign (bit 15 set "+", clear "-") and the
// magnitude of bits 0..14 in five digits: "8005" gives "+00005", "0005"
// gives "-00005". Anything but four hexadecimal digits gives an empty text.
QString readingText(QStringView hex);

// The depth text read back as it is shown: "0505" gives "050.5".
QByteArray depthForDisplay(const QByteArray &depth);
// A reading line's depth: three integer digits, a point, one decimal and ";".
QByteArray depthField(double depth);

// The reading lines are read while the depth lasts: with half-metre steps
// down to 0.5 m, otherwise while it is above 0; never more than the block's
// 240 lines.
constexpr int maxReadingLines = 240;
bool depthLeft(double depth, bool halfMetreSteps);
inline double depthStep(bool halfMetreSteps) { return halfMetreSteps ? 0.5 : 1.0; }
int readingLinesNeeded(double depth, bool halfMetreSteps);

// The 19 records of the survey header file.
QByteArray surveyHeaderFile(const SurveyHeader &header);
// The two records that open "datiram.dat": the title "Profondità;S1;S2" and a
// blank one.
QByteArray workingFileStart();
// The record of one reading line: the depth, values 1 to 4 from words 0 to 3
// of the 16-byte memory line and, with four guides, values 5 to 8 from words
// 4 to 7.
QByteArray readingRecord(double depth, const QByteArray &memoryLine, bool fourGuides);
// The readings table made from the working file: its whole records, the last
// first, each with "," in the depth turned into "." and values 3 to 8 blank.
QByteArray readingsTable(const QByteArray &workingFile);

// client-site-tubeNo-readoutNo- exactly as stored, made safe for a file name.
QString exportStem(const SurveyHeader &header);
// A name that stays inside its folder on every platform: control characters
// and / \ : * ? " < > | become "_", and so does a name of dots only. Any
// other name is kept as it is, blanks included.
QString safeFileStem(const QString &stem);
