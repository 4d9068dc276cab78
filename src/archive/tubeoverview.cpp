// Every tube of the archive at a glance: one row a tube from its history.
#include "tubeoverview.h"

#include "archive.h"
#include "surveystore.h"
#include "tubestore.h"

#include <QHash>

namespace {

QString tubeId(const TubeKey &k)
{
    // Client, site and tube joined by a character no header field holds.
    return k.client + QChar(0) + k.site + QChar(0) + k.tube;
}

} // namespace

ArchiveResult<QList<ArchiveTube>> archiveTubes(Archive &archive, const QString &filter)
{
    if (const auto open = archive.opened(); !open)
        return open.error();
    const auto entries = SurveyStore(archive).list(filter);
    if (!entries)
        return entries.error();
    QList<ArchiveTube> tubes;
    // `at` maps each tube's joined id to its index in `tubes`. Tubes therefore keep the order in
    // which their first survey appears in the list.
    QHash<QString, qsizetype> at;
    for (const ArchiveEntry &e : *entries) {
        const TubeKey key{e.client, e.site, e.tube};
        const QString id = tubeId(key);
        auto it = at.constFind(id);
        if (it == at.constEnd()) {
            // For surveys of tubes A/B/1, A/B/2 and A/B/1, this gives two entries with counts 2
            // and 1.
            it = at.insert(id, tubes.size());
            tubes << ArchiveTube{key, 0};
        }
        ++tubes[*it].surveys;
    }
    return tubes;
}

ArchiveResult<QList<TubeOverviewRow>> tubeOverview(Archive &archive, const QString &filter, QDate today,
                                                   const std::function<void(int, int)> &progress)
{
    const auto tubes = archiveTubes(archive, filter);
    if (!tubes)
        return tubes.error();
    QList<TubeOverviewRow> rows;
    rows.reserve(tubes->size());
    for (const ArchiveTube &t : *tubes) {
        // Only the surveys the newest state needs are read. A failure on any tube fails the whole
        // overview, with no partial rows.
        const auto h = TubeStore(archive).tubeNewestHistory(t.key);
        if (!h)
            return h.error();
        rows << tubeOverviewRow(t.key.client, t.key.site, t.key.tube, t.surveys, *h, today);
        if (progress)
            progress(int(rows.size()), int(tubes->size()));
    }
    // Sorting happens after every row is built, so progress counts tubes in list order, not in the
    // final order.
    sortTubeOverview(rows);
    return rows;
}

std::function<std::optional<TubeHistory>(qsizetype, QString *)> rowHistories(Archive &archive,
                                                                             const QList<TubeOverviewRow> &rows)
{
    // The function keeps references to `archive` and `rows`, so both must outlive it. Each call
    // reads the whole history again, and on failure puts the error's sentence into `*why`.
    return [&archive, &rows](qsizetype i, QString *why) -> std::optional<TubeHistory> {
        // `i` must be a valid index into `rows`.
        const TubeOverviewRow &r = rows.at(i);
        auto history = TubeStore(archive).tubeHistory({r.client, r.site, r.tube});
        if (!history) {
            *why = history.error().sentence;
            return std::nullopt;
        }
        return std::move(*history);
    };
}
