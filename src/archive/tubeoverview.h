#pragma once

#include "archiveerror.h"
#include "tubesettingsstore.h"
#include "survey/overview.h"

#include <QDate>
#include <QList>
#include <functional>
#include <optional>

class Archive;

// The tubes of the archive whose client, site or tube contains `filter`
// (as the survey list filters), each with how many surveys it holds, in no
// particular order.
struct ArchiveTube
{
    TubeKey key;
    int surveys = 0;
};
ArchiveResult<QList<ArchiveTube>> archiveTubes(Archive &archive, const QString &filter);

// One row a tube, worked out from each tube's history and settings on
// `today`, worst first (sortTubeOverview). `progress(done, total)`, when
// given, is called after each tube.
ArchiveResult<QList<TubeOverviewRow>> tubeOverview(Archive &archive, const QString &filter, QDate today,
                                                   const std::function<void(int, int)> &progress = {});

// The history of the tube of each of `rows` (by its index), as a published
// site's pages read it: nothing, with why, when it cannot be read.
std::function<std::optional<TubeHistory>(qsizetype row, QString *why)>
rowHistories(Archive &archive, const QList<TubeOverviewRow> &rows);
