#pragma once

#include "archive/archive.h"
#include "archive/archiveerror.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"
#include "download/download.h"
#include "survey/tube.h"

#include <QString>

#include <functional>
#include <optional>

class Unit;

// A tube's state as its newest survey stands against its baseline and
// levels, before and after a download was kept. Nothing on a side where the
// tube has no baseline or no level set, or no survey that counts.
struct TubeChange
{
    std::optional<TubeState> before;
    std::optional<TubeState> after;

    // The level (normal, alert, alarm) is not the one it was.
    bool levelChanged() const
    {
        const TubeState::Level was = before ? before->level : TubeState::Normal;
        const TubeState::Level now = after ? after->level : TubeState::Normal;
        return was != now;
    }
};

// What "download and keep" did.
struct KeptDownload
{
    // The download itself: its outcome, the export files, the survey, the
    // files of another survey that it replaced.
    DownloadReport download;
    // The download got far enough to be kept (a header line was read): the
    // archive was opened and asked.
    bool worthKeeping = false;
    // The survey as the archive kept it; nothing when it could not (the
    // operator was told why).
    std::optional<SurveyStore::Stored> archived;
    // The earlier survey whose files were replaced (when the download
    // replaced any): where the archive holds it, or why it does not.
    std::optional<ArchiveResult<qint64>> replacedKept;
    // "tube I-07: ALERT: ..." for the kept survey, when its tube has a
    // baseline and a level.
    QString tubeVerdict;
    // The tube's state before the survey was kept and after.
    TubeChange tube;

    // "replaced the files of the survey of ..., kept in the archive as survey 3".
    QString replacedText() const;
};

// The archive a download is kept in, opened only once there is a survey to
// keep (a download that read nothing leaves no archive file behind).
using ArchiveAccess = std::function<Archive &()>;

// One block's survey into export files (download()), then, the files being
// written whatever the archive does, the survey into the archive, and the
// survey whose files it replaced kept there too.
KeptDownload downloadAndKeep(Unit &unit, const DownloadRequest &request, const ArchiveAccess &archive,
                             const DownloadStarted &started = {});

// The state of `tube` as its newest survey stands, when the tube has a
// baseline and a level set.
std::optional<TubeState> tubeStateNow(Archive &archive, const TubeKey &tube);
