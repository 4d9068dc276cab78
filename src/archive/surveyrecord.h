#pragma once

#include "core/blockheader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// A survey as one archive hands it to another (the team archive's sync),
// the ids left behind. Each column is what the other side holds, read
// before it is checked (recordcheck.h): nothing where it holds NULL, or a
// value that is not of the column's kind (a number column that does not
// read as a whole number).

// The survey's own row.
struct SurveyRow
{
    QByteArray fingerprint;
    std::optional<qint64> block;
    // The ten header fields, client .. survey_time, Latin-1 text.
    std::array<std::optional<QString>, BlockHeader::headerFields> header;
    std::optional<QString> sortKey;
    std::optional<QByteArray> channelLines; // zero, gain and point, when known
    std::optional<qint64> linesExpected;
    std::optional<qint64> linesNeeded;
    std::optional<qint64> linesRead;
    std::optional<qint64> complete; // 1 or 0
    std::optional<qint64> imported; // 1 or 0
    std::optional<QString> lastDownloadedUtc;
    std::optional<qint64> downloadCount;

    bool operator==(const SurveyRow &) const = default;
};

// One header line as the unit gave it: which of the ten fields, its bytes.
struct HeaderLineRow
{
    std::optional<qint64> field;
    QByteArray raw;

    bool operator==(const HeaderLineRow &) const = default;
};

// One reading line: its index and depth, and its bytes, or why it is missing.
struct ReadingLineRow
{
    std::optional<qint64> line;
    std::optional<double> depth;
    std::optional<QByteArray> raw;
    std::optional<QString> missingWhy;

    bool operator==(const ReadingLineRow &) const = default;
};

// One download of a survey: when, in UTC and this computer's time (none for
// an import), the port and the files (one path a line).
struct DownloadRow
{
    std::optional<QString> utc;
    std::optional<QString> local;
    std::optional<QString> port;
    std::optional<QString> files;

    bool operator==(const DownloadRow &) const = default;
};

// One survey with all of its rows: what a sync copies whole.
struct SurveyRecord
{
    SurveyRow survey;
    QList<HeaderLineRow> headerLines;
    QList<ReadingLineRow> readingLines;
    QList<DownloadRow> downloads;
    QByteArray fingerprint() const { return survey.fingerprint; }

    bool operator==(const SurveyRecord &) const = default;
};
