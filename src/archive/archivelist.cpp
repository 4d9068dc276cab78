// Finding surveys, and the per-tube baseline and probe constant.
#include "archive.h"

#include <QLocale>
#include <QVariant>

namespace {

// The filter, alike on both engines: whatever the case, any character as itself.
QString matches(const Dialect &dialect)
{
    return QStringLiteral(" WHERE (? = '' OR s.client %1 ? OR s.site %1 ? OR s.tube %1 ?)")
        .arg(dialect.containsOperator());
}
const char *const newestFirst = " ORDER BY s.sort_key DESC, s.id DESC";

void bindFilter(QSqlQuery &q, const Dialect &dialect, const QString &filter)
{
    const QString pattern = dialect.containsPattern(filter);
    q.addBindValue(filter.isNull() ? QStringLiteral("") : filter);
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
        "   || CASE WHEN b.value = %2 THEN 'baseline ' ELSE '' END"
        "   || CASE WHEN s.download_count > 1 THEN CAST(s.download_count AS TEXT) || ' downloads' ELSE '' END)"
        " FROM surveys s LEFT JOIN tube_settings b ON b.client = s.client AND b.site = s.site AND b.tube = s.tube"
        " AND b.key = 'baseline'")
                  .arg(m_dialect.localTimeOf(QStringLiteral("s.last_downloaded_utc")),
                       m_dialect.hexOf(QStringLiteral("s.fingerprint")))
        + matches(m_dialect) + QLatin1String(newestFirst) + limitClause(limit));
    bindFilter(q, m_dialect, filter);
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
    bindFilter(q, m_dialect, filter);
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
    TubeKey tube;
    const auto write = baselineWrite(id, &tube);
    return write && setTubeSettings(tube, {*write});
}

QVariant Archive::tubeValue(const TubeKey &tube, const QString &key)
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT value FROM tube_settings WHERE client = ? AND site = ? AND tube = ? AND key = ?"));
    q.addBindValue(tube.client);
    q.addBindValue(tube.site);
    q.addBindValue(tube.tube);
    q.addBindValue(key);
    if (!q.exec()) {
        failQuery(q);
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

std::optional<qint64> Archive::baselineFor(const TubeKey &tube)
{
    const QVariant v = tubeValue(tube, QLatin1String(tubekey::baseline));
    return v.isNull() ? std::nullopt : surveyWithFingerprint(v.toString());
}

bool Archive::setProbeConstant(const TubeKey &tube, std::optional<double> k)
{
    return setTubeSettings(tube, {{QLatin1String(tubekey::k),
                                   k ? std::optional<QString>(QString::number(*k, 'g', QLocale::FloatingPointShortest))
                                     : std::nullopt}});
}

std::optional<double> Archive::probeConstant(const TubeKey &tube)
{
    const QVariant v = tubeValue(tube, QLatin1String(tubekey::k));
    bool ok = false;
    const double k = v.toString().toDouble(&ok);
    return v.isNull() || !ok ? std::nullopt : std::optional<double>(k);
}
