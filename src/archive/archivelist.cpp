// Finding surveys, and the per-tube baseline and probe constant.
#include "archive.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The filter, alike on both engines: whatever the case, any character as itself.
QString matches(const Dialect &dialect)
{
    // The first `?` takes the filter itself, so an empty filter makes the clause true and every
    // survey is listed. The other three take the dialect's pattern for client, site and tube.
    // bindFilter binds these four in this order.
    return QStringLiteral(" WHERE (? = '' OR s.client %1 ? OR s.site %1 ? OR s.tube %1 ?)")
        .arg(dialect.containsOperator());
}
// The id breaks ties between equal sort keys, the higher id first, so the order is the same on
// every run.
const char *const newestFirst = " ORDER BY s.sort_key DESC, s.id DESC";

void bindFilter(QSqlQuery &q, const Dialect &dialect, const QString &filter)
{
    const QString pattern = dialect.containsPattern(filter);
    // A null filter is bound as '', so `? = ''` is true; a NULL bound there would compare as NULL
    // and no row would match.
    q.addBindValue(filter.isNull() ? QStringLiteral("") : filter);
    q.addBindValue(pattern);
    q.addBindValue(pattern);
    q.addBindValue(pattern);
}

QString limitClause(int limit)
{
    // Zero or a negative limit adds no LIMIT, and every row is listed.
    return limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString();
}

} // namespace

QStringList Archive::listColumns()
{
    // The headings of the list, in the order its columns are shown.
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
    // Twenty columns, in the order entryAt reads them. Column 18 is the download time in local
    // time, from the dialect. Column 19 is 1 when the tube's baseline setting equals this survey's
    // fingerprint in hex. The LEFT JOIN keeps surveys of tubes without a baseline setting; there
    // b.value is NULL and the CASE gives 0.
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
    // A NULL download time leaves lastDownloadedUtc invalid, not the epoch.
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

ArchiveResult<QList<ArchiveEntry>> Archive::list(const QString &filter, int limit)
{
    if (!ready())
        return lastError();
    // The limit is written into the SQL as an integer; the filter text is only ever bound.
    QSqlQuery q = prepared(entryColumns(m_dialect) + matches(m_dialect) + QLatin1String(newestFirst)
                           + limitClause(limit));
    bindFilter(q, m_dialect, filter);
    if (!run(q))
        return lastError();
    QList<ArchiveEntry> entries;
    while (q.next())
        entries << entryAt(q);
    // next() also returns false on an error part way through; without this check a cut list would
    // pass for a complete one.
    if (q.lastError().isValid()) {
        failQuery(q);
        return lastError();
    }
    return entries;
}

std::optional<ArchiveEntry> Archive::entry(qint64 id)
{
    if (!ready())
        return std::nullopt;
    QSqlQuery q = prepared(entryColumns(m_dialect) + QLatin1String(" WHERE s.id = ?"), {id});
    if (!run(q))
        return std::nullopt;
    // No row is a failure with its reason kept for lastError(), just like a failed query; both
    // return nothing.
    if (!q.next()) {
        fail(QStringLiteral("there is no survey %1").arg(id));
        return std::nullopt;
    }
    return entryAt(q);
}

// -1 stands for both failures, a failed query or no row, and the reason is kept for lastError().
int Archive::count()
{
    const auto n = oneRow(QStringLiteral("SELECT count(*) FROM surveys"));
    if (!n)
        return -1;
    if (!*n) {
        fail(QStringLiteral("the surveys cannot be counted"));
        return -1;
    }
    return (**n)[0].toInt();
}

bool Archive::setBaseline(qint64 id)
{
    TubeKey tube;
    // baselineWrite gives the setting to write and fills `tube`; if it fails, nothing is written.
    const auto write = baselineWrite(id, &tube);
    return write && setTubeSettings(tube, {*write});
}

ArchiveResult<QVariant> Archive::tubeValue(const TubeKey &tube, const QString &key)
{
    const auto row = oneRow(
        QStringLiteral("SELECT value FROM tube_settings WHERE client = ? AND site = ? AND tube = ? AND key = ?"),
        {tube.client, tube.site, tube.tube, key});
    if (!row)
        return row.error();
    // No row is a null QVariant, which is how a setting reads as not set; a failed query is the
    // error instead.
    return *row ? (**row)[0] : QVariant();
}

ArchiveResult<std::optional<qint64>> Archive::baselineFor(const TubeKey &tube)
{
    const auto v = tubeValue(tube, QLatin1String(tubekey::baseline));
    if (!v)
        return v.error();
    // No baseline set is an empty optional; otherwise the survey whose fingerprint matches the
    // stored text.
    if (v->isNull())
        return std::optional<qint64>();
    return surveyWithFingerprint(v->toString());
}

bool Archive::setProbeConstant(const TubeKey &tube, std::optional<double> k)
{
    // k is written in its shortest exact form (0.1 as "0.1"); with no k, the key is passed with no
    // value.
    return setTubeSettings(tube, {{QLatin1String(tubekey::k),
                                   k ? std::optional<QString>(QString::number(*k, 'g', QLocale::FloatingPointShortest))
                                     : std::nullopt}});
}

ArchiveResult<std::optional<double>> Archive::probeConstant(const TubeKey &tube)
{
    const auto v = tubeValue(tube, QLatin1String(tubekey::k));
    if (!v)
        return v.error();
    bool ok = false;
    const double k = v->toString().toDouble(&ok);
    // A stored value that is not a number, such as "abc", reads as not set, as a missing one does.
    return v->isNull() || !ok ? std::optional<double>() : std::optional<double>(k);
}
