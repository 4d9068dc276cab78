// Finding surveys, and the per-tube baseline and probe constant.
#include "archive.h"

#include <QVariant>

namespace {

// The LIKE pattern that finds `filter` anywhere, its wildcards taken as text.
QString containsPattern(const QString &filter)
{
    QString escaped = filter;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'%', QStringLiteral("\\%"));
    escaped.replace(u'_', QStringLiteral("\\_"));
    return u'%' + escaped + u'%';
}

// The filter, with the engine's case-insensitive LIKE.
QString matches(const Dialect &dialect)
{
    return QStringLiteral(" WHERE (? = '' OR s.client %1 ? ESCAPE '\\' OR s.site %1 ? ESCAPE '\\'"
                          " OR s.tube %1 ? ESCAPE '\\')")
        .arg(dialect.like());
}
const char *const newestFirst = " ORDER BY s.sort_key DESC, s.id DESC";

void bindFilter(QSqlQuery &q, const QString &filter)
{
    const QString pattern = containsPattern(filter);
    q.addBindValue(filter);
    q.addBindValue(pattern);
    q.addBindValue(pattern);
    q.addBindValue(pattern);
}

QString limitClause(int limit)
{
    return limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString();
}

} // namespace

QStringList Archive::listColumns()
{
    return {QStringLiteral("Id"),         QStringLiteral("Client"),     QStringLiteral("Site"),
            QStringLiteral("Tube"),       QStringLiteral("Readout"),    QStringLiteral("Survey date"),
            QStringLiteral("Survey time"), QStringLiteral("Downloaded"), QStringLiteral("Depth (m)"),
            QStringLiteral("Step (m)"),   QStringLiteral("Guides"),     QStringLiteral("Lines read"),
            QStringLiteral("Flags")};
}

QSqlQuery Archive::listQuery(const QString &filter, int limit)
{
    QSqlQuery q(db());
    q.setForwardOnly(false);
    q.prepare(QStringLiteral(
        "SELECT s.id, s.client, s.site, s.tube, s.readout,"
        " substr(s.survey_date, 1, 2) || '/' || substr(s.survey_date, 3, 2) || '/' || substr(s.survey_date, 5, 2),"
        " substr(s.survey_time, 1, 2) || ':' || substr(s.survey_time, 3, 2) || ':' || substr(s.survey_time, 5, 2),"
        " %1,"
        " substr(s.depth, 1, 3) || '.' || substr(s.depth, 4, 1),"
        " CASE s.step WHEN '0' THEN '0.5' ELSE '1' END,"
        " CASE s.guides WHEN '4' THEN '4' ELSE '2' END,"
        " CAST(s.lines_read AS TEXT) || '/' || CAST(s.lines_expected AS TEXT),"
        " trim(CASE WHEN s.complete <> 0 THEN '' ELSE 'incomplete ' END"
        "   || CASE WHEN s.imported <> 0 THEN 'imported ' ELSE '' END"
        "   || CASE WHEN t.baseline_id = s.id THEN 'baseline ' ELSE '' END"
        "   || CASE WHEN s.download_count > 1 THEN CAST(s.download_count AS TEXT) || ' downloads' ELSE '' END)"
        " FROM surveys s LEFT JOIN tubes t ON t.client = s.client AND t.site = s.site AND t.tube = s.tube")
                  .arg(m_dialect.localTimeOf(QStringLiteral("s.last_downloaded_utc")))
        + matches(m_dialect) + QLatin1String(newestFirst) + limitClause(limit));
    bindFilter(q, filter);
    if (!q.exec())
        failQuery(q);
    return q;
}

namespace {

const char *const entryColumns =
    "SELECT s.id, s.block, s.client, s.site, s.tube, s.readout, s.depth, s.step, s.guides, s.north,"
    " s.survey_date, s.survey_time, s.last_downloaded_utc, s.download_count, s.lines_read,"
    " s.lines_expected, s.complete, s.imported FROM surveys s";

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
    if (!q.isNull(12))
        e.lastDownloadedUtc = QDateTime::fromString(q.value(12).toString(), Qt::ISODateWithMs).toUTC();
    e.downloads = q.value(13).toInt();
    e.linesRead = q.value(14).toInt();
    e.linesExpected = q.value(15).toInt();
    e.complete = q.value(16).toInt() != 0;
    e.imported = q.value(17).toInt() != 0;
    return e;
}

} // namespace

QList<ArchiveEntry> Archive::list(const QString &filter, int limit)
{
    QList<ArchiveEntry> entries;
    if (!m_open) {
        fail(QStringLiteral("the archive is not open"));
        return entries;
    }
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(QLatin1String(entryColumns) + matches(m_dialect) + QLatin1String(newestFirst)
              + limitClause(limit));
    bindFilter(q, filter);
    if (!q.exec()) {
        failQuery(q);
        return entries;
    }
    while (q.next())
        entries << entryAt(q);
    return entries;
}

std::optional<ArchiveEntry> Archive::entry(qint64 id)
{
    if (!m_open) {
        fail(QStringLiteral("the archive is not open"));
        return std::nullopt;
    }
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(QLatin1String(entryColumns) + QLatin1String(" WHERE s.id = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        failQuery(q);
        return std::nullopt;
    }
    if (!q.next()) {
        fail(QStringLiteral("there is no survey %1").arg(id));
        return std::nullopt;
    }
    return entryAt(q);
}

int Archive::count()
{
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM surveys")) || !q.next()) {
        failQuery(q);
        return -1;
    }
    return q.value(0).toInt();
}

bool Archive::setBaseline(qint64 id)
{
    if (!begin())
        return false;
    QSqlQuery q(db());
    q.prepare(QStringLiteral(
        "INSERT INTO tubes (client, site, tube, baseline_id) SELECT client, site, tube, id FROM surveys "
        "WHERE id = ? ON CONFLICT (client, site, tube) DO UPDATE SET baseline_id = excluded.baseline_id"));
    q.addBindValue(id);
    if (!q.exec() || q.numRowsAffected() != 1) {
        if (q.lastError().isValid())
            failQuery(q);
        else
            fail(QStringLiteral("there is no survey %1").arg(id));
        QSqlQuery(db()).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    q.finish();
    return commitOrFail();
}

QVariant Archive::tubeValue(const TubeKey &tube, const char *column)
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT %1 FROM tubes WHERE client = ? AND site = ? AND tube = ?")
                  .arg(QLatin1String(column)));
    q.addBindValue(tube.client);
    q.addBindValue(tube.site);
    q.addBindValue(tube.tube);
    if (!q.exec()) {
        failQuery(q);
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

std::optional<qint64> Archive::baselineFor(const TubeKey &tube)
{
    const QVariant v = tubeValue(tube, "baseline_id");
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}

bool Archive::setProbeConstant(const TubeKey &tube, std::optional<double> k)
{
    if (!begin())
        return false;
    QSqlQuery q(db());
    q.prepare(QStringLiteral(
        "INSERT INTO tubes (client, site, tube, probe_constant) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (client, site, tube) DO UPDATE SET probe_constant = excluded.probe_constant"));
    q.addBindValue(tube.client);
    q.addBindValue(tube.site);
    q.addBindValue(tube.tube);
    q.addBindValue(k ? QVariant(*k) : QVariant(QMetaType(QMetaType::Double)));
    if (!q.exec()) {
        failQuery(q);
        QSqlQuery(db()).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    q.finish();
    return commitOrFail();
}

std::optional<double> Archive::probeConstant(const TubeKey &tube)
{
    const QVariant v = tubeValue(tube, "probe_constant");
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}
