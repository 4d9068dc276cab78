// Every tube of the archive at a glance: one row a tube from its history.
#include "tubeoverview.h"

#include <QHash>

namespace {

QString tubeId(const TubeKey &k)
{
    // Client, site and tube joined by a character no header field holds.
    return k.client + QChar(0) + k.site + QChar(0) + k.tube;
}

} // namespace

std::optional<QList<ArchiveTube>> archiveTubes(Archive &archive, const QString &filter)
{
    if (!archive.isOpen())
        return std::nullopt;
    const auto entries = archive.list(filter);
    if (!entries)
        return std::nullopt;
    QList<ArchiveTube> tubes;
    QHash<QString, qsizetype> at;
    for (const ArchiveEntry &e : *entries) {
        const TubeKey key{e.client, e.site, e.tube};
        const QString id = tubeId(key);
        auto it = at.constFind(id);
        if (it == at.constEnd()) {
            it = at.insert(id, tubes.size());
            tubes << ArchiveTube{key, 0};
        }
        ++tubes[*it].surveys;
    }
    return tubes;
}

std::optional<QList<TubeOverviewRow>> tubeOverview(Archive &archive, const QString &filter, QDate today,
                                                   const std::function<void(int, int)> &progress)
{
    const auto tubes = archiveTubes(archive, filter);
    if (!tubes)
        return std::nullopt;
    QList<TubeOverviewRow> rows;
    rows.reserve(tubes->size());
    for (const ArchiveTube &t : *tubes) {
        const auto h = archive.tubeNewestHistory(t.key);
        if (!h)
            return std::nullopt;
        rows << tubeOverviewRow(t.key.client, t.key.site, t.key.tube, t.surveys, *h, today);
        if (progress)
            progress(int(rows.size()), int(tubes->size()));
    }
    sortTubeOverview(rows);
    return rows;
}
