// Finding surveys: the list, one entry, the count.
#include "surveystore.h"

#include "archive.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The filter, alike on both engines: whatever the case, any character as itself.
QString matches(const Dialect &dialect)
{
    // One plain placeholder plus three patterns: with an empty filter the first test is true and
    // every survey matches; otherwise a survey matches when its client, site or tube contains the
    // filter.
    return QStringLiteral(" WHERE (? = '' OR s.client %1 ? OR s.site %1 ? OR s.tube %1 ?)")
        .arg(dialect.containsOperator());
}
// The id breaks ties between equal sort keys, so the newest-first order is the same from one call
// to the next.
const char *const newestFirst = " ORDER BY s.sort_key DESC, s.id DESC";

void bindFilter(QSqlQuery &q, const Dialect &dialect, const QString &filter)
{
    const QString pattern = dialect.containsPattern(filter);
    // The bind order must follow matches(). A null filter is bound as "" because a null QString
    // may bind as SQL NULL, and NULL = '' is never true, which would hide every survey.
    q.addBindValue(filter.isNull() ? QStringLiteral("") : filter);
    q.addBindValue(pattern);
    q.addBindValue(pattern);
    q.addBindValue(pattern);
}

QString limitClause(int limit)
{
    // A limit of zero or below means none; the number is written into the text, not bound.
    return limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString();
}

} // namespace

QStringList SurveyStore::listColumns()
{
    // Thirteen headers, in the order surveyListCells gives its cells.
    return {QStringLiteral("Id"),         QStringLiteral("Client"),     QStringLiteral("Site"),
            QStringLiteral("Tube"),       QStringLiteral("Readout"),    QStringLiteral("Survey date"),
            QStringLiteral("Survey time"), QStringLiteral("Downloaded"), QStringLiteral("Depth (m)"),
            QStringLiteral("Step (m)"),   QStringLiteral("Guides"),     QStringLiteral("Lines read"),
            QStringLiteral("Flags")};
}

namespace {

// The entry's columns; the tube's baseline setting joined, to tell the
// baseline survey.
QString entryColumns(const Dialect &dialect)
{
    // The LEFT JOIN keeps surveys of tubes without a baseline setting, and a survey is the
    // baseline when that setting's value equals its fingerprint in hex. The columns' positions are
    // the indexes entryAt reads.
    return QStringLiteral(
               "SELECT s.id, s.block, s.client, s.site, s.tube, s.readout, s.depth, s.step, s.guides, s.north,"
               " s.survey_date, s.survey_time, s.last_downloaded_utc, s.download_count, s.lines_read,"
               " s.lines_expected, s.complete, s.imported, %1, CASE WHEN b.value = %2 THEN 1 ELSE 0 END"
               " FROM surveys s LEFT JOIN tube_settings b ON b.client = s.client AND b.site = s.site"
               " AND b.tube = s.tube AND b.key = 'baseline'")
        .arg(dialect.localTimeOf(QStringLiteral("s.last_downloaded_utc")),
             dialect.hexOf(QStringLiteral("s.fingerprint")));
}

ArchiveEntry entryAt(const QSqlQuery &q)
{
    ArchiveEntry e;
    e.id = q.value(0).toLongLong();
    e.block = q.value(1).toInt();
    e.client = q.value(2).toString();
    e.site = q.value(3).toString();
    e.tube = q.value(4).toString();
    e.readout = q.value(5).toString();
    e.depth = q.value(6).toString();
    e.step = q.value(7).toString();
    e.guides = q.value(8).toString();
    e.north = q.value(9).toString();
    e.date = q.value(10).toString();
    e.time = q.value(11).toString();
    // A NULL time leaves lastDownloadedUtc invalid, which the summary treats as never downloaded.
    if (!q.isNull(12))
        e.lastDownloadedUtc = QDateTime::fromString(q.value(12).toString(), Qt::ISODateWithMs).toUTC();
    e.downloads = q.value(13).toInt();
    e.linesRead = q.value(14).toInt();
    e.linesExpected = q.value(15).toInt();
    e.complete = q.value(16).toInt() != 0;
    e.imported = q.value(17).toInt() != 0;
    e.downloadedLocal = q.value(18).toString();
    e.baseline = q.value(19).toInt() != 0;
    return e;
}

} // namespace

ArchiveResult<QList<ArchiveEntry>> SurveyStore::list(const QString &filter, int limit)
{
    Archive &a = m_archive;
    if (!a.ready())
        return a.lastError();
    const Dialect &dialect = a.dialect();
    // The filter's values are bound, never pasted into the SQL; only the limit is written into it.
    QSqlQuery q = a.prepared(entryColumns(dialect) + matches(dialect) + QLatin1String(newestFirst)
                             + limitClause(limit));
    bindFilter(q, dialect, filter);
    if (!a.run(q))
        return a.lastError();
    QList<ArchiveEntry> entries;
    while (q.next())
        entries << entryAt(q);
    // A failure while stepping ends next() just as the last row does, so the error is checked
    // after the loop.
    if (q.lastError().isValid()) {
        a.failQuery(q);
        return a.lastError();
    }
    return entries;
}

ArchiveResult<ArchiveEntry> SurveyStore::entry(qint64 id)
{
    Archive &a = m_archive;
    if (!a.ready())
        return a.lastError();
    QSqlQuery q = a.prepared(entryColumns(a.dialect()) + QLatin1String(" WHERE s.id = ?"), {id});
    if (!a.run(q))
        return a.lastError();
    // A missing id is an error, not an empty entry.
    if (!q.next())
        return a.failure(QStringLiteral("there is no survey %1").arg(id));
    return entryAt(q);
}

ArchiveResult<int> SurveyStore::count()
{
    Archive &a = m_archive;
    const auto n = a.oneRow(QStringLiteral("SELECT count(*) FROM surveys"));
    if (!n)
        return n.error();
    // A query that yields no row comes back from oneRow as an empty answer and is reported as its
    // own failure.
    if (!*n)
        return a.failure(QStringLiteral("the surveys cannot be counted"));
    return (**n)[0].toInt();
}
