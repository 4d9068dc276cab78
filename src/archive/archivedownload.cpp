/*
 * Decides whether and how a downloaded survey goes into the archive, and keeps the earlier survey
 * whose export files a new download overwrote. archiveDownload first checks that the archive is
 * open. For a download cut short, it asks surveyHolding whether a kept survey of the same tube and
 * header already holds every line read, and returns that survey's id as already kept. Otherwise it
 * stamps the download time, gives each unreached line a reason, and stores the survey through
 * SurveyStore. keepReplaced reads the replaced export bytes and returns a listed entry with the
 * same tube, date and time; only when none matches does it store the old survey.
 */
#include "archivedownload.h"

#include "archive.h"
#include "surveystore.h"
#include "tubesettingsstore.h"

#include "importfiles.h"

#include "core/operator.h"
#include "download/survey.h"

#include <algorithm>

// True as soon as one header line is non-empty; no header lines, or only empty ones, gives false.
bool worthArchiving(const Survey &survey)
{
    for (const QByteArray &line : survey.headerLines)
        if (!line.isEmpty())
            return true;
    return false;
}

// The kept survey with the same header whose lines include every line of
// `survey` that was read, byte for byte; none when there is none.
ArchiveResult<std::optional<qint64>> surveyHolding(Archive &archive, const Survey &survey)
{
    const TubeKey tube = TubeKey::of(survey);
    SurveyStore surveys(archive);
    // The list only narrows the candidates, since its filter can match the text in the client,
    // site or tube; each entry is therefore compared field by field below.
    const auto entries = surveys.list(tube.tube.trimmed());
    if (!entries)
        return entries.error();
    for (const ArchiveEntry &e : *entries) {
        if (e.client != tube.client || e.site != tube.site || e.tube != tube.tube)
            continue;
        // A kept survey that cannot be loaded is skipped, not reported, as is one whose header
        // fields or line count differ.
        const auto kept = surveys.load(e.id);
        if (!kept || kept->header.fields != survey.header.fields || kept->lines.size() != survey.lines.size())
            continue;
        bool holds = true;
        for (qsizetype i = 0; i < survey.lines.size() && holds; ++i)
            holds = survey.lines[i].missing() || kept->lines[i].raw == survey.lines[i].raw;
        // An empty header line on either side is not compared, only two non-empty ones.
        for (size_t f = 0; f < survey.headerLines.size() && holds; ++f)
            holds = survey.headerLines[f].isEmpty() || kept->headerLines[f].isEmpty()
                || kept->headerLines[f] == survey.headerLines[f];
        // The first entry that holds wins, in the order list() returns.
        if (holds)
            return std::optional<qint64>(e.id);
    }
    return std::optional<qint64>();
}

QString notArchivedText(const QString &error)
{
    return QStringLiteral("Attention: the survey was not archived: %1").arg(error);
}

QString archivedText(const SurveyStore::Stored &stored)
{
    return (stored.alreadyKept ? QStringLiteral("already archived as survey %1")
                               : QStringLiteral("archived as survey %1"))
        .arg(stored.id);
}

std::optional<SurveyStore::Stored> archiveDownload(Archive &archive, const Survey &survey, Operator &op)
{
    if (const auto open = archive.opened(); !open) {
        op.alert(notArchivedText(open.error().sentence));
        return std::nullopt;
    }
    // A download cut short (the window closed, Ctrl-C) that read nothing
    // the archive does not hold already is not kept as a survey of its own.
    const bool cutShort = std::any_of(survey.lines.cbegin(), survey.lines.cend(),
                                      [](const SurveyLine &l) { return l.missing() && l.missingWhy.isEmpty(); });
    // Only lines missing with no reason given count; a line missing for a stated reason does not
    // make the download cut short.
    if (cutShort) {
        const auto holder = surveyHolding(archive, survey);
        if (!holder) {
            op.alert(notArchivedText(holder.error().sentence));
            return std::nullopt;
        }
        // Nothing is written: the holder's id comes back with alreadyKept set, which archivedText
        // shows as "already archived".
        if (*holder)
            return SurveyStore::Stored{**holder, true};
    }
    // A copy, so the caller's survey is untouched; the download time is set to now only when the
    // survey has none.
    Survey kept = survey;
    if (!kept.downloadedUtc.isValid())
        kept.downloadedUtc = QDateTime::currentDateTimeUtc();
    for (SurveyLine &l : kept.lines)
        if (l.missing() && l.missingWhy.isEmpty())
            l.missingWhy = QStringLiteral("the download ended before this line");
    // A failed store is told to the operator and gives no result; the export files are not touched
    // here.
    const auto stored = SurveyStore(archive).store(kept);
    if (!stored) {
        op.alert(notArchivedText(stored.error().sentence));
        return std::nullopt;
    }
    return *stored;
}

namespace {
// Removes trailing spaces only; leading spaces and other whitespace still count in the
// comparisons.
QString trimmedRight(QString t)
{
    while (t.endsWith(u' '))
        t.chop(1);
    return t;
}
} // namespace

ArchiveResult<qint64> keepReplaced(Archive &archive, const ReplacedFiles &replaced)
{
    if (const auto open = archive.opened(); !open)
        return open.error();
    const auto old = readExportBytes({replaced.headerPath, replaced.header}, {replaced.tablePath, replaced.table},
                                     {replaced.workingPath, replaced.working});
    if (!old)
        return old.error();
    using F = BlockHeader::Field;
    // Each header field read as Latin-1 text with its trailing spaces removed.
    auto field = [&](F f) { return trimmedRight(QString::fromLatin1(old->header.value(f))); };
    SurveyStore surveys(archive);
    const auto entries = surveys.list(field(F::tubeNo));
    if (!entries)
        return entries.error();
    for (const ArchiveEntry &e : *entries) { // newest first
        // Only the first six characters of the date and the time are compared, on both sides, and
        // the first match is returned.
        if (trimmedRight(e.client) == field(F::client) && trimmedRight(e.site) == field(F::site)
            && trimmedRight(e.tube) == field(F::tubeNo) && e.date.left(6) == field(F::date).left(6)
            && e.time.left(6) == field(F::time).left(6))
            return e.id;
    }
    // Reached only when no listed survey matched; the id is returned whether this stores the
    // survey anew or not.
    const auto stored = surveys.store(*old);
    if (!stored)
        return stored.error();
    return stored->id;
}

QString replacedText(const ReplacedFiles &replaced, const ArchiveResult<qint64> &kept)
{
    const QString what = QStringLiteral("replaced the files of the survey of %1").arg(replaced.when());
    return kept ? QStringLiteral("%1, kept in the archive as survey %2").arg(what).arg(*kept)
                : QStringLiteral("%1, which the archive does not hold (%2)").arg(what, kept.error().sentence);
}
