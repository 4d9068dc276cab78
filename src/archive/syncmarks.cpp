/*
 * Counts the surveys a team archive has not yet received and records how far a sync got, in a
 * `sync_marks` table with one row per server, keyed by the address as addressShown gives it.
 * unsent reads that table only after tableCount shows it exists, so counting never creates it.
 * markSent creates the table and writes the mark in one transaction. A mark is a survey id, and
 * every survey with a greater id counts as unsent.
 */
#include "syncmarks.h"

#include "archive.h"

#include <QSqlQuery>

ArchiveResult<int> SyncMarks::unsent(const QString &server)
{
    Archive &a = m_archive;
    // The row holds how many tables named sync_marks exist; no row at all is taken as none.
    const auto made = a.oneRow(a.m_dialect.tableCount(), {QStringLiteral("sync_marks")});
    if (!made)
        return made.error();
    const bool anyMark = *made && (**made)[0].toInt() > 0;
    // With no mark for this server, coalesce gives 0, so every survey counts. With a mark of 240,
    // only surveys with ids above 240 count.
    const auto n = anyMark ? a.oneRow(QStringLiteral("SELECT count(*) FROM surveys WHERE id > "
                                                     "coalesce((SELECT sent_up_to FROM sync_marks WHERE server = ?), 0)"),
                                      {Archive::addressShown(server)})
                           : a.oneRow(QStringLiteral("SELECT count(*) FROM surveys"));
    if (!n)
        return n.error();
    // A count that returns no row is reported as a failure, never as zero.
    if (!*n) {
        a.fail(QStringLiteral("the surveys not yet sent cannot be counted"));
        return a.lastError();
    }
    return (**n)[0].toInt();
}

ArchiveResult<void> SyncMarks::markSent(const QString &server, qint64 upTo)
{
    Archive &a = m_archive;
    return a.inTransaction([&](QSqlQuery &q) -> ArchiveResult<void> {
        if (!a.run(q, QStringLiteral("CREATE TABLE IF NOT EXISTS sync_marks ("
                                     "server TEXT PRIMARY KEY, sent_up_to BIGINT NOT NULL)")))
            return a.lastError();
        // The upsert replaces the stored mark with `upTo` whatever the old value was.
        q.prepare(QStringLiteral("INSERT INTO sync_marks (server, sent_up_to) VALUES (?, ?) "
                                 "ON CONFLICT (server) DO UPDATE SET sent_up_to = excluded.sent_up_to"));
        q.addBindValue(Archive::addressShown(server));
        q.addBindValue(upTo);
        if (!a.run(q))
            return a.lastError();
        return {};
    });
}
