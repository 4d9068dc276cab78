/*
 * Downloads one block's survey into export files and, only when it read enough to be worth
 * keeping, stores it in the archive. It also records the tube's state before and after, and keeps
 * any survey whose files the download replaced. tubeStateNow is called around archiveDownload so
 * that the two states can be compared.
 */
#include "keepdownload.h"

#include "archive/archivedownload.h"
#include "archive/tubestore.h"
#include "core/unit.h"

std::optional<TubeState> tubeStateNow(Archive &archive, const TubeKey &tube)
{
    if (!archive.isOpen())
        return std::nullopt;
    const auto settings = TubeSettingsStore(archive).tubeSettings(tube);
    if (!settings || !settings->baseline || !settings->hasLevel())
        return std::nullopt;
    const auto history = TubeStore(archive).tubeHistory(tube);
    const TubeSurveyResult *newest = history ? history->newest() : nullptr;
    // A tube with no newest survey, or whose newest survey has no depth in common, gives no state.
    if (!newest || newest->noDepthInCommon)
        return std::nullopt;
    return newest->state;
}

QString KeptDownload::replacedText() const
{
    if (!replacedKept)
        return {};
    return ::replacedText(download.replaced, *replacedKept);
}

KeptDownload downloadAndKeep(Unit &unit, const DownloadRequest &request, const ArchiveAccess &archive,
                             const DownloadStarted &started)
{
    KeptDownload kept;
    kept.download = download(unit, request, started);
    const Survey &survey = kept.download.survey;
    kept.worthKeeping = worthArchiving(survey);
    if (!kept.worthKeeping)
        return kept;

    // The archive is asked for only here, after a survey worth keeping, so a download that read
    // nothing never calls archive().
    Archive &a = archive();
    const TubeKey tube = TubeKey::of(survey);
    kept.tube.before = tubeStateNow(a, tube);
    kept.archived = archiveDownload(a, survey, unit.op());
    if (kept.archived) {
        kept.tube.after = tubeStateNow(a, tube);
        kept.tubeVerdict = tubeVerdict(a, kept.archived->id);
    } else {
        // When archiving failed, after is set equal to before, so levelChanged() reports false.
        kept.tube.after = kept.tube.before;
    }
    // The files of the tube's earlier survey went: where it remains.
    if (kept.download.replaced.any())
        kept.replacedKept = keepReplaced(a, kept.download.replaced);
    return kept;
}
