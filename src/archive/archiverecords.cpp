// Whole survey records and tube setting rows, for the team archive's sync.
#include "archive.h"
#include "fingerprint.h"
#include "recordcheck.h"
#include "transaction.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The record of the current row, with its values.
QSqlRecord rowOf(const QSqlQuery &q)
{
    // Copies each column's value into a record of its own, so the row stays usable after the query
    // moves on to the next one.
    QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        r.setValue(i, q.value(i));
    return r;
}

// The field names in the record's own order, which is also the order in which insertRows and
// addRecords bind the values, so names and values line up.
QString columnsOf(const QSqlRecord &r)
{
    QStringList names;
    for (int i = 0; i < r.count(); ++i)
        names << r.fieldName(i);
    return names.join(QStringLiteral(", "));
}

// "INSERT INTO table (survey_id, columns...) VALUES (?, ...), (?, ...)" for
// many rows in one statement: a survey's 240 reading lines go in one trip.
bool insertRows(QSqlQuery &q, const char *table, qint64 surveyId, const QList<QSqlRecord> &rows)
{
    // Rows go in batches of at most 250 per statement: 600 rows make three statements of 250, 250
    // and 100, and a survey's 240 reading lines make one.
    constexpr int perStatement = 250;
    for (qsizetype from = 0; from < rows.size(); from += perStatement) {
        const qsizetype n = std::min<qsizetype>(perStatement, rows.size() - from);
        const QSqlRecord &first = rows[from];
        // One group holds a placeholder for survey_id plus one per field: a record of 4 fields
        // gives "(?,?,?,?,?)". The column names come from the batch's first row, so every row in a
        // batch must have the same fields in the same order.
        const QString one = u'(' + QStringList(first.count() + 1, QStringLiteral("?")).join(u',') + u')';
        // A statement is prepared on the server, which takes the table's
        // lock there: a lock held elsewhere fails it (after the wait).
        if (!q.prepare(QStringLiteral("INSERT INTO %1 (survey_id, %2) VALUES ")
                           .arg(QLatin1String(table), columnsOf(first))
                       + QStringList(n, one).join(u',')))
            return false;
        // Positions run across the whole statement, not per row: with 5 placeholders per row, the
        // second row's survey_id is bound at 5.
        int at = 0;
        for (qsizetype k = from; k < from + n; ++k) {
            q.bindValue(at++, surveyId);
            for (int i = 0; i < rows[k].count(); ++i)
                q.bindValue(at++, rows[k].value(i));
        }
        if (!q.exec())
            return false;
    }
    return true;
}

} // namespace

// Maps each survey's fingerprint, cut to fingerprintSize + 1 bytes, to its id. A stored value
// longer than fingerprintSize still shows as longer without being read whole.
std::optional<QHash<QByteArray, qint64>> Archive::fingerprints()
{
    QHash<QByteArray, qint64> prints;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!ready() || !run(q, QStringLiteral("SELECT substr(fingerprint, 1, %1), id FROM surveys").arg(fingerprintSize + 1)))
        return std::nullopt;
    while (q.next())
        prints.insert(q.value(0).toByteArray(), q.value(1).toLongLong());
    return prints;
}

std::optional<SurveyRecord> Archive::record(qint64 id)
{
    SurveyRecord r;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    // The columns this program knows, each cut just past what it may hold,
    // and one row past the most a survey may have: what the other side
    // holds beyond that is found wrong without being read whole.
    auto rows = [&](const QString &columns, const char *table, const char *order, int most, QList<QSqlRecord> &into) {
        // One query is reused for each child table. The LIMIT of most + 1 lets a caller see that a
        // survey holds more than most rows: for example, maxReadingLines + 1 rows come back
        // instead of all of them.
        q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE survey_id = ? ORDER BY %3 LIMIT %4")
                      .arg(columns, QLatin1String(table), QLatin1String(order))
                      .arg(most + 1));
        q.addBindValue(id);
        if (!run(q))
            return false;
        while (q.next())
            into << rowOf(q);
        return true;
    };
    // The survey row is read first. A missing survey records its own message and stops before any
    // child table is read.
    q.prepare(QStringLiteral("SELECT %1 FROM surveys WHERE id = ?").arg(recordSurveyColumns()));
    q.addBindValue(id);
    if (!run(q))
        return std::nullopt;
    if (!q.next()) {
        fail(QStringLiteral("there is no survey %1").arg(id));
        return std::nullopt;
    }
    r.survey = rowOf(q);
    // The three tables are read in this order, and the first failure stops the rest. run has
    // already recorded the error.
    if (!rows(recordHeaderLineColumns(), "header_lines", "field", BlockHeader::headerFields, r.headerLines)
        || !rows(recordReadingLineColumns(), "reading_lines", "line", maxReadingLines, r.readingLines)
        || !rows(recordDownloadColumns(), "downloads", "id", recordlimit::downloads, r.downloads))
        return std::nullopt;
    return r;
}

// Adds every record in one transaction and returns how many were new. A survey already present by
// fingerprint is skipped and not counted.
std::optional<int> Archive::addRecords(const QList<SurveyRecord> &records)
{
    Transaction t(db(), m_dialect);
    if (!begin(t))
        return std::nullopt;
    QSqlQuery q(db());
    auto rollback = [&]() -> std::optional<int> {
        failQuery(q);
        return std::nullopt;
    };
    int added = 0;
    for (const SurveyRecord &r : records) {
        const QSqlRecord &s = r.survey;
        // Another program (another laptop) may keep the same survey at this
        // very moment: the fingerprint is unique, and the second one skips it.
        q.prepare(QStringLiteral("INSERT INTO surveys (%1) VALUES (%2) ON CONFLICT (fingerprint) DO NOTHING RETURNING id")
                      .arg(columnsOf(s), QStringList(s.count(), QStringLiteral("?")).join(u',')));
        for (int i = 0; i < s.count(); ++i)
            q.bindValue(i, s.value(i));
        if (!run(q))
            return std::nullopt;
        if (!q.next())
            continue;
        const qint64 id = q.value(0).toLongLong();
        // The RETURNING result is released before insertRows prepares new statements on the same
        // query.
        q.finish();
        if (!insertRows(q, "header_lines", id, r.headerLines) || !insertRows(q, "reading_lines", id, r.readingLines)
            || !insertRows(q, "downloads", id, r.downloads))
            return rollback();
        // Any child insert that fails returns before commit, after recording the query's error.
        ++added;
    }
    q.finish();
    if (!commit(t))
        return std::nullopt;
    return added;
}

// Builds a comparable mark per fingerprint as "count|latest". A NULL time gives an empty part, as
// in "1|".
std::optional<QHash<QByteArray, QString>> Archive::downloadMarks()
{
    QHash<QByteArray, QString> marks;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!ready() || !run(q, QStringLiteral("SELECT fingerprint, download_count, last_downloaded_utc FROM surveys")))
        return std::nullopt;
    while (q.next())
        marks.insert(q.value(0).toByteArray(), q.value(1).toString() + u'|' + q.value(2).toString());
    // Downloads without a time (imports) leave the latest time as it is:
    // two archives that imported the same survey from different files
    // would show the same count and time. Their ports and files tell them apart.
    if (!run(q, QStringLiteral("SELECT s.fingerprint, d.port, d.files FROM downloads d JOIN surveys s ON s.id = d.survey_id "
                               "WHERE d.utc IS NULL")))
        return std::nullopt;
    QHash<QByteArray, QStringList> untimed;
    while (q.next())
        untimed[q.value(0).toByteArray()] << q.value(1).toString() + u'\x1f' + q.value(2).toString();
    for (auto it = untimed.begin(); it != untimed.end(); ++it) {
        // Sorting makes the mark the same whatever order the rows come back in.
        it->sort();
        marks[it.key()] += u'|' + it->join(u'\x1e');
    }
    return marks;
}

std::optional<QList<QSqlRecord>> Archive::downloadsOf(qint64 id)
{
    QList<QSqlRecord> rows;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    // As in record, one row past the limit is fetched so that too many downloads can be seen.
    q.prepare(QStringLiteral("SELECT %1 FROM downloads WHERE survey_id = ? ORDER BY id LIMIT %2")
                  .arg(recordDownloadColumns())
                  .arg(recordlimit::downloads + 1));
    q.addBindValue(id);
    if (!run(q))
        return std::nullopt;
    while (q.next())
        rows << rowOf(q);
    return rows;
}

bool Archive::addDownloads(qint64 id, const QList<QSqlRecord> &downloads)
{
    // An empty list opens no transaction.
    if (downloads.isEmpty())
        return true;
    Transaction t(db(), m_dialect);
    if (!begin(t))
        return false;
    QSqlQuery q(db());
    if (!insertRows(q, "downloads", id, downloads))
        return failQuery(q);
    // The count and latest time are recomputed from every downloads row, old and new alike. max
    // ignores NULL times, so imports leave the latest time as it is, and the archive's time text
    // sorts as time.
    q.prepare(QStringLiteral("UPDATE surveys SET"
                             " download_count = (SELECT count(*) FROM downloads WHERE survey_id = ?),"
                             " last_downloaded_utc = (SELECT max(utc) FROM downloads WHERE survey_id = ?)"
                             " WHERE id = ?"));
    q.addBindValue(id);
    q.addBindValue(id);
    q.addBindValue(id);
    if (!run(q))
        return false;
    q.finish();
    return commit(t);
}

std::optional<QList<TubeSettingRow>> Archive::tubeSettings()
{
    QList<TubeSettingRow> rows;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!ready() || !run(q, QStringLiteral("SELECT %1 FROM tube_settings").arg(recordSettingColumns())))
        return std::nullopt;
    while (q.next())
        rows.append({{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()},
                     q.value(3).toString(),
                     q.isNull(4) ? QVariant() : QVariant(q.value(4).toString()),
                     q.value(5).toString()});
    return rows;
}

bool Archive::keepNewerSettings(const QList<TubeSettingRow> &rows)
{
    if (rows.isEmpty())
        return true;
    Transaction t(db(), m_dialect);
    if (!begin(t))
        return false;
    QSqlQuery q(db());
    // The newer change wins. On equal times, the greater value wins, with NULL counted as ''. For
    // example, a stored "5" and an incoming "7" at the same time give "7", so every archive ends
    // up with the same value whatever order the rows arrive in.
    q.prepare(QStringLiteral(
        "INSERT INTO tube_settings (client, site, tube, key, value, changed_utc) VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (client, site, tube, key) DO UPDATE SET value = excluded.value, changed_utc = excluded.changed_utc "
        "WHERE tube_settings.changed_utc < excluded.changed_utc OR (tube_settings.changed_utc = excluded.changed_utc "
        "AND coalesce(tube_settings.value, '') < coalesce(excluded.value, ''))"));
    for (const TubeSettingRow &r : rows) {
        q.bindValue(0, r.tube.client);
        q.bindValue(1, r.tube.site);
        q.bindValue(2, r.tube.tube);
        q.bindValue(3, r.key);
        // A cleared setting is bound as a null string, so the driver gets a typed NULL.
        q.bindValue(4, r.value.isNull() ? QVariant(QMetaType(QMetaType::QString)) : r.value);
        q.bindValue(5, r.changedUtc);
        if (!run(q))
            return false;
    }
    q.finish();
    return commit(t);
}

bool Archive::setSettingTimes(const QList<TubeSettingRow> &rows)
{
    if (rows.isEmpty())
        return true;
    Transaction t(db(), m_dialect);
    if (!begin(t))
        return false;
    QSqlQuery q(db());
    // Only the time is changed. A row with no match updates nothing and is not an error.
    q.prepare(QStringLiteral("UPDATE tube_settings SET changed_utc = ? WHERE client = ? AND site = ? AND tube = ? AND key = ?"));
    for (const TubeSettingRow &r : rows) {
        q.bindValue(0, r.changedUtc);
        q.bindValue(1, r.tube.client);
        q.bindValue(2, r.tube.site);
        q.bindValue(3, r.tube.tube);
        q.bindValue(4, r.key);
        if (!run(q))
            return false;
    }
    q.finish();
    return commit(t);
}

QDateTime Archive::clock()
{
    // On the server the server's own time is used, so every program compares against one clock.
    // Any failure of that query falls back to this computer's UTC time without reporting it.
    if (m_open && m_dialect.isServer()) {
        QSqlQuery q(db());
        if (q.exec(QStringLiteral("SELECT CAST(extract(epoch FROM now()) * 1000 AS BIGINT)")) && q.next())
            return QDateTime::fromMSecsSinceEpoch(q.value(0).toLongLong(), Qt::UTC);
    }
    return QDateTime::currentDateTimeUtc();
}
