/*
 * Checks a stored survey record before it is taken in, returning a short reason phrase for the
 * first fault found or an empty string when the record passes. The record*Columns functions build
 * SELECT column lists in which each text column is cut to one character past its limit, so text()
 * can tell a value that overflows from one that fits. recordFault rebuilds the Survey the record
 * makes with surveyOf, compares its fingerprint and the derived survey columns with what the
 * rebuilt survey gives, then checks the downloads. downloadsFault and settingFault check download
 * rows and tube setting rows on their own.
 */
#include "recordcheck.h"

#include "fingerprint.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <optional>
#include <variant>

namespace {

using F = BlockHeader::Field;

// "substr(name, 1, limit + 1) AS name": one past the limit tells it was passed.
QString cut(const char *name, int limit)
{
    // With a limit of 12 this gives "substr(sort_key, 1, 13) AS sort_key", so a 20-character value
    // arrives as 13 characters and still fails the size check in text().
    return QStringLiteral("substr(%1, 1, %2) AS %1").arg(QLatin1String(name)).arg(limit + 1);
}

// The header's ten fields as the surveys table names them, in field order.
const char *const headerColumns[BlockHeader::headerFields] = {
    "client", "site", "tube", "depth", "step", "guides", "north", "readout", "survey_date", "survey_time"};

// A text column that holds at most `limit` characters; a NULL one is the
// empty text where it may be NULL.
std::optional<QString> text(const std::optional<QString> &t, int limit, bool nullable = false)
{
    // A NULL column fails unless it may be NULL, and then it reads as the empty text, the same as
    // a stored empty text.
    if (!t)
        return nullable ? std::optional<QString>(QString()) : std::nullopt;
    if (t->size() > limit)
        return std::nullopt;
    return t;
}

bool isTime(const QString &t)
{
    // The length bound comes first, so an over-long value is rejected without being parsed; the
    // parse needs ISO form with milliseconds.
    return t.size() <= recordlimit::time && QDateTime::fromString(t, Qt::ISODateWithMs).isValid();
}

// The Survey the record makes, as load() would make it; the reason in `why`
// when the record cannot make one.
std::variant<Survey, QString> surveyOf(const SurveyRecord &r)
{
    auto fault = [](const QString &w) { return std::variant<Survey, QString>(w); };
    Survey s;
    const auto block = r.survey.block;
    // The block number must be present and from 0 to 30, both ends included.
    if (!block || *block < 0 || *block > 30)
        return fault(QStringLiteral("has no block number from 0 to 30"));
    s.block = int(*block);
    for (int f = 0; f < BlockHeader::headerFields; ++f) {
        const auto t = text(r.survey.header[size_t(f)], recordlimit::headerField);
        if (!t)
            return fault(QStringLiteral("has a header field (%1) that is missing or longer than %2 characters")
                             .arg(QLatin1String(headerColumns[f]))
                             .arg(recordlimit::headerField));
        const QByteArray bytes = t->toLatin1();
        // Characters outside Latin-1 do not survive toLatin1, so a text that changes on the round
        // trip is one the unit cannot store.
        if (QString::fromLatin1(bytes) != *t)
            return fault(QStringLiteral("has a header field (%1) that the unit cannot hold")
                             .arg(QLatin1String(headerColumns[f])));
        s.header.fields[size_t(f)] = bytes;
    }
    if (const auto &channels = r.survey.channelLines) {
        if (channels->size() > recordlimit::channelLines)
            return fault(QStringLiteral("has channel lines of more than %1 bytes").arg(recordlimit::channelLines));
        s.channelLines = *channels;
    }

    for (const HeaderLineRow &h : r.headerLines) {
        const auto field = h.field;
        const QByteArray &raw = h.raw;
        // Fields run from 0 to headerFields − 1, and each may have one line: a second line for a
        // field finds its slot already filled.
        if (!field || *field < 0 || *field >= BlockHeader::headerFields || !s.headerLines[size_t(*field)].isEmpty())
            return fault(QStringLiteral("has a header line that is not one of the ten"));
        // An empty raw line is rejected too, which also keeps the filled-slot test above from
        // letting a duplicate through.
        if (raw.isEmpty() || raw.size() > recordlimit::headerField)
            return fault(QStringLiteral("has a header line of more than %1 bytes (field %2)")
                             .arg(recordlimit::headerField)
                             .arg(*field));
        s.headerLines[size_t(*field)] = raw;
    }

    // The lines are the ones the header's depth asks for, no more (the
    // unit's 240 at most), each at its depth.
    s.lines = Survey::expectedLines(s.header, &s.linesNeeded);
    // The expected lines, with their indexes and depths, come from the header alone; the record's
    // lines are then matched against them position by position.
    s.linesExpected = int(s.lines.size());
    // The unit's limit is tested before the count from the header's depth, so an oversized record
    // gets that reason.
    if (r.readingLines.size() > maxReadingLines)
        return fault(QStringLiteral("has more than the unit's %1 reading lines").arg(maxReadingLines));
    if (r.readingLines.size() != s.lines.size())
        return fault(QStringLiteral("has %1 reading lines where its header's depth asks for %2")
                         .arg(r.readingLines.size())
                         .arg(s.lines.size()));
    for (qsizetype i = 0; i < r.readingLines.size(); ++i) {
        const ReadingLineRow &l = r.readingLines[i];
        SurveyLine &line = s.lines[i];
        const auto index = l.line;
        // Each stored line number must equal the index the header's depth gives for that position,
        // so gaps and reordering both fail here.
        if (!index || *index != line.index)
            return fault(QStringLiteral("has reading lines out of their order (line %1)").arg(i));
        if (!l.depth || !std::isfinite(*l.depth))
            return fault(QStringLiteral("has a depth that is not a finite number (line %1)").arg(i));
        const double depth = *l.depth;
        // A stored depth may differ from the header's by at most 1e-6 m.
        if (std::abs(depth - line.depth) > 1e-6)
            return fault(QStringLiteral("has line %1 at %2 m where its header's depth puts it at %3 m")
                             .arg(i)
                             .arg(depth)
                             .arg(line.depth));
        if (const auto &raw = l.raw) {
            // A present raw line must be exactly readingLine bytes; a longer one arrives cut to
            // one byte past the limit and is reported as "more than".
            if (raw->size() != recordlimit::readingLine)
                return fault(QStringLiteral("has a reading line of %1 bytes (line %2)")
                                 .arg(raw->size() > recordlimit::readingLine
                                          ? QStringLiteral("more than %1").arg(recordlimit::readingLine)
                                          : QString::number(raw->size()))
                                 .arg(i));
            line.raw = *raw;
        } else {
            // Without raw bytes the line is a missing one, and its reason may be NULL, which reads
            // as empty.
            const auto why = text(l.missingWhy, recordlimit::missingWhy, true);
            if (!why)
                return fault(QStringLiteral("has a missing line's reason longer than %1 characters (line %2)")
                                 .arg(recordlimit::missingWhy)
                                 .arg(i));
            line.missingWhy = *why;
        }
    }
    return s;
}

} // namespace

QString recordSurveyColumns()
{
    // Integer columns are selected as they are; only text columns are cut, the sort key at 12 to
    // match the length recordFault checks it against.
    QStringList columns{cut("fingerprint", fingerprintSize), QStringLiteral("block")};
    for (const char *c : headerColumns)
        columns << cut(c, recordlimit::headerField);
    columns << cut("sort_key", 12) << cut("channel_lines", recordlimit::channelLines)
            << QStringLiteral("lines_expected") << QStringLiteral("lines_needed") << QStringLiteral("lines_read")
            << QStringLiteral("complete") << QStringLiteral("imported") << cut("last_downloaded_utc", recordlimit::time)
            << QStringLiteral("download_count");
    return columns.join(QStringLiteral(", "));
}

QLatin1String surveyHeaderColumn(int f)
{
    // f must be a field index from 0 to headerFields − 1; it is used as an array index unchecked.
    return QLatin1String(headerColumns[f]);
}

QString recordHeaderLineColumns()
{
    return QStringLiteral("field, ") + cut("raw", recordlimit::headerField);
}

QString recordReadingLineColumns()
{
    return QStringLiteral("line, depth, ") + cut("raw", recordlimit::readingLine) + QStringLiteral(", ")
        + cut("missing_why", recordlimit::missingWhy);
}

QString recordDownloadColumns()
{
    return QStringList{cut("utc", recordlimit::time), cut("local", recordlimit::time), cut("port", recordlimit::port),
                       cut("files", recordlimit::files)}
        .join(QStringLiteral(", "));
}

QString recordSettingColumns()
{
    return QStringList{cut("client", recordlimit::headerField), cut("site", recordlimit::headerField),
                       cut("tube", recordlimit::headerField), cut("key", recordlimit::settingKey),
                       cut("value", recordlimit::settingValue), cut("changed_utc", recordlimit::time)}
        .join(QStringLiteral(", "));
}

QString recordFault(const SurveyRecord &r)
{
    const QByteArray &print = r.survey.fingerprint;
    // A fingerprint of the wrong size fails before the survey is rebuilt.
    if (print.size() != fingerprintSize)
        return QStringLiteral("does not match its fingerprint");
    const std::variant<Survey, QString> made = surveyOf(r);
    if (const QString *why = std::get_if<QString>(&made))
        return *why;
    const Survey *s = std::get_if<Survey>(&made);
    // The fingerprint is worked out again from the rebuilt survey, so any change to its header,
    // channel lines or readings shows here.
    if (surveyFingerprint(*s) != print)
        return QStringLiteral("does not match its fingerprint");

    // What the archive works out from the survey when it keeps it.
    const auto &expected = r.survey.linesExpected;
    const auto &needed = r.survey.linesNeeded;
    const auto &read = r.survey.linesRead;
    const auto &complete = r.survey.complete;
    const auto &imported = r.survey.imported;
    const auto &count = r.survey.downloadCount;
    const bool isImported = surveyImported(*s);
    // A survey counts as complete when every expected line was read and it is either imported or
    // the survey reports itself complete.
    const bool isComplete = s->linesRead() == s->linesExpected && (isImported || s->complete());
    // Each stored derived column must equal what the rebuilt survey gives; the stored flags are
    // compared as 1 and 0.
    if (expected != s->linesExpected || needed != s->linesNeeded || read != s->linesRead()
        || complete != (isComplete ? 1 : 0) || imported != (isImported ? 1 : 0)
        || text(r.survey.sortKey, 12) != surveySortKey(*s))
        return QStringLiteral("has columns that do not agree with its header and lines");

    const QString downloads = downloadsFault(r.downloads);
    if (!downloads.isEmpty())
        return downloads;
    // The last download's time is one of the downloads' (the latest stored,
    // which need not be the greatest).
    const auto last = text(r.survey.lastDownloadedUtc, recordlimit::time, true);
    // A NULL or empty last download time is accepted; otherwise it must equal some download's utc.
    // With downloads at times A and B, a last time of B passes and a time C fails; an over-long
    // last time reads as no value and never matches.
    bool lastKnown = last && last->isEmpty();
    for (const DownloadRow &d : r.downloads)
        lastKnown = lastKnown || (last && d.utc.value_or(QString()) == *last);
    // The stored download count must equal the number of download rows given.
    if (count != r.downloads.size() || !lastKnown)
        return QStringLiteral("has a download count or time that does not agree with its downloads");
    return {};
}

QString downloadsFault(const QList<DownloadRow> &downloads)
{
    // The number of downloads is checked before any row is looked at.
    if (downloads.size() > recordlimit::downloads)
        return QStringLiteral("has more than %1 downloads").arg(recordlimit::downloads);
    for (const DownloadRow &d : downloads) {
        const auto utc = text(d.utc, recordlimit::time, true);
        const auto local = text(d.local, recordlimit::time, true);
        // Either time may be NULL or empty; a non-empty one must parse as an ISO time with
        // milliseconds.
        if (!utc || !local || (!utc->isEmpty() && !isTime(*utc)) || (!local->isEmpty() && !isTime(*local)))
            return QStringLiteral("has a download whose time does not read");
        // Port and files must be present, not NULL, and within their limits.
        if (!text(d.port, recordlimit::port) || !text(d.files, recordlimit::files))
            return QStringLiteral("has a download whose port or files are missing or too long");
    }
    return {};
}

QString settingFault(const TubeSettingRow &row)
{
    // The pattern fixes the exact form, milliseconds and a trailing Z included; the parse below
    // then rejects calendar values the pattern lets through, such as month 13.
    static const QRegularExpression changeTime(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
    static const QRegularExpression print(QStringLiteral("^[0-9a-f]{%1}$").arg(2 * fingerprintSize));
    // Each of the three tube names must fit the header field limit and be Latin-1.
    for (const QString *t : {&row.tube.client, &row.tube.site, &row.tube.tube})
        if (t->size() > recordlimit::headerField || QString::fromLatin1(t->toLatin1()) != *t)
            return QStringLiteral("a tube name the unit cannot hold");
    if (!changeTime.match(row.changedUtc).hasMatch()
        || !QDateTime::fromString(row.changedUtc, Qt::ISODateWithMs).isValid())
        return QStringLiteral("its change time does not read");
    // A NULL value is accepted once the names and the change time have passed.
    if (row.value.isNull())
        return {};
    const QString value = row.value.toString();
    if (value.size() > recordlimit::settingValue)
        return QStringLiteral("its value is longer than %1 characters").arg(recordlimit::settingValue);
    if (row.key == QLatin1String(tubekey::baseline))
        return print.match(value).hasMatch() ? QString() : QStringLiteral("no survey fingerprint");
    if (row.key.startsWith(QLatin1String("exclude:")))
        return print.match(row.key.mid(8)).hasMatch() && value == u"1"
            ? QString()
            : QStringLiteral("no survey fingerprint");
    // Any other key must be a known tube value key, and its value must be one applyTubeSetting
    // accepts on a scratch settings object; that call's reason is returned when it refuses.
    if (!tubeValueKeys().contains(row.key))
        return QStringLiteral("not a setting this program knows");
    TubeSettings scratch;
    QString why;
    if (!applyTubeSetting(scratch, row.key, value, &why))
        return why;
    return {};
}
