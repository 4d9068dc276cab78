#pragma once

#include "archiveerror.h"
#include "tubesettingsstore.h"
#include "survey/compare.h"
#include "survey/tube.h"
#include "survey/tubecheck.h"

#include <QList>
#include <QString>
#include <optional>

class Archive;

// A tube's surveys as its history reads them, and the history worked out
// from them and the tube's settings (TubeSettingsStore). Only reads: the
// surveys are kept through SurveyStore, the settings through
// TubeSettingsStore.
class TubeStore
{
public:
    explicit TubeStore(Archive &archive) : m_archive(archive) {}

    // Every survey of the tube with its first download, for its history.
    ArchiveResult<QList<TubeSurvey>> tubeSurveys(const TubeKey &tube);
    // The same without their reading lines; `addTubeLines` reads them in
    // for the surveys given.
    ArchiveResult<QList<TubeSurvey>> tubeSurveyRows(const TubeKey &tube);
    ArchiveResult<void> addTubeLines(const TubeKey &tube, QList<TubeSurvey> &surveys);
    // The tube's surveys and settings worked out.
    ArchiveResult<TubeHistory> tubeHistory(const TubeKey &tube);
    // The same for just the surveys the newest result needs (its newest()
    // is the whole history's): what a list of every tube reads.
    ArchiveResult<TubeHistory> tubeNewestHistory(const TubeKey &tube);

private:
    Archive &m_archive;
};

// What the line after a download adds about survey `id`'s tube: "tube T12:
// ALERT: 11.2 mm at 12.5 m (alert level 10.0 mm)", when the tube has a
// baseline set and a level; empty otherwise (or when it cannot be worked out).
QString tubeVerdict(Archive &archive, qint64 id);
// The check of archived survey `survey` (id `id`) in its tube when the tube
// reads both ways (pairs): checksum shift against the tube's baseline,
// reading errors, spikes that are deformation; nothing otherwise.
std::optional<TubeCheck> tubeCheckOf(Archive &archive, qint64 id, const Survey &survey);
// Puts the tube's own numbers for archived survey `id` beside `comparison`
// when `baseId` is the baseline its tube's history takes (see
// withTubeHistory()); nothing otherwise.
void withTubeOf(Archive &archive, Comparison &comparison, qint64 id, const Survey &survey, qint64 baseId);
