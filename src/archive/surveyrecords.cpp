// Whole survey records and their downloads, for the team archive's sync.
#include "surveystore.h"

#include "archive.h"
#include "fingerprint.h"
#include "recordcheck.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

namespace {

// The current row of a query's result, its columns looked up by name (the
// names once, when the reader is made): nothing where a column is NULL or,
// for a number, does not read as one.
class RowReader
{
public:
    // The column names are copied once, so the reader must be made after the query has run; it
    // keeps a reference to q and reads whatever row q is on, so it must not outlive q.
    explicit RowReader(const QSqlQuery &q) : m_q(q), m_columns(q.record()) {}

    std::optional<qint64> whole(const QString &name) const
    {
        const int i = m_columns.indexOf(name);
        bool ok = false;
        const qint64 n = m_q.value(i).toLongLong(&ok);
        // Both NULL and text such as "12abc", which toLongLong rejects, give nothing.
        return !m_q.isNull(i) && ok ? std::optional<qint64>(n) : std::nullopt;
    }
    std::optional<double> number(const QString &name) const
    {
        const int i = m_columns.indexOf(name);
        bool ok = false;
        const double n = m_q.value(i).toDouble(&ok);
        return !m_q.isNull(i) && ok ? std::optional<double>(n) : std::nullopt;
    }
    std::optional<QString> text(const QString &name) const
    {
        const int i = m_columns.indexOf(name);
        // Text and bytes are taken as they come; only NULL gives nothing.
        return m_q.isNull(i) ? std::nullopt : std::optional<QString>(m_q.value(i).toString());
    }
    std::optional<QByteArray> bytes(const QString &name) const
    {
        const int i = m_columns.indexOf(name);
        return m_q.isNull(i) ? std::nullopt : std::optional<QByteArray>(m_q.value(i).toByteArray());
    }

private:
    const QSqlQuery &m_q;
    QSqlRecord m_columns;
};

SurveyRow surveyRowAt(const RowReader &q)
{
    SurveyRow r;
    // A NULL fingerprint becomes an empty one rather than nothing.
    r.fingerprint = q.bytes(QStringLiteral("fingerprint")).value_or(QByteArray());
    r.block = q.whole(QStringLiteral("block"));
    for (int f = 0; f < BlockHeader::headerFields; ++f)
        r.header[size_t(f)] = q.text(surveyHeaderColumn(f));
    r.sortKey = q.text(QStringLiteral("sort_key"));
    r.channelLines = q.bytes(QStringLiteral("channel_lines"));
    r.linesExpected = q.whole(QStringLiteral("lines_expected"));
    r.linesNeeded = q.whole(QStringLiteral("lines_needed"));
    r.linesRead = q.whole(QStringLiteral("lines_read"));
    r.complete = q.whole(QStringLiteral("complete"));
    r.imported = q.whole(QStringLiteral("imported"));
    r.lastDownloadedUtc = q.text(QStringLiteral("last_downloaded_utc"));
    r.downloadCount = q.whole(QStringLiteral("download_count"));
    return r;
}

HeaderLineRow headerLineAt(const RowReader &q)
{
    return {q.whole(QStringLiteral("field")), q.bytes(QStringLiteral("raw")).value_or(QByteArray())};
}

ReadingLineRow readingLineAt(const RowReader &q)
{
    return {q.whole(QStringLiteral("line")), q.number(QStringLiteral("depth")), q.bytes(QStringLiteral("raw")),
            q.text(QStringLiteral("missing_why"))};
}

DownloadRow downloadAt(const RowReader &q)
{
    return {q.text(QStringLiteral("utc")), q.text(QStringLiteral("local")), q.text(QStringLiteral("port")),
            q.text(QStringLiteral("files"))};
}

// A value to bind: NULL of the column's kind where there is none.
template <typename T>
QVariant bound(const std::optional<T> &v)
{
    // A NULL of T's type: an empty std::optional<qint64> binds as a null qlonglong, so the driver
    // still sees the column's kind without a value.
    return v ? QVariant::fromValue(*v) : QVariant(QMetaType::fromType<T>());
}

// Rows to insert: the columns they fill, and each row's values in that order.
struct Rows
{
    QStringList columns;
    QList<QVariantList> values;
};

Rows surveyRows(const SurveyRow &s)
{
    // Names and values are appended in step, so value i always fills column i: fingerprint, block,
    // the header fields, then the nine remaining columns.
    Rows rows{{QStringLiteral("fingerprint"), QStringLiteral("block")}, {}};
    QVariantList v{s.fingerprint, bound(s.block)};
    for (int f = 0; f < BlockHeader::headerFields; ++f) {
        rows.columns << surveyHeaderColumn(f);
        v << bound(s.header[size_t(f)]);
    }
    rows.columns << QStringLiteral("sort_key") << QStringLiteral("channel_lines") << QStringLiteral("lines_expected")
                 << QStringLiteral("lines_needed") << QStringLiteral("lines_read") << QStringLiteral("complete")
                 << QStringLiteral("imported") << QStringLiteral("last_downloaded_utc")
                 << QStringLiteral("download_count");
    v << bound(s.sortKey) << bound(s.channelLines) << bound(s.linesExpected) << bound(s.linesNeeded)
      << bound(s.linesRead) << bound(s.complete) << bound(s.imported) << bound(s.lastDownloadedUtc)
      << bound(s.downloadCount);
    rows.values << v;
    return rows;
}

Rows headerLineRows(const QList<HeaderLineRow> &lines)
{
    Rows rows{{QStringLiteral("field"), QStringLiteral("raw")}, {}};
    for (const HeaderLineRow &l : lines)
        rows.values << QVariantList{bound(l.field), l.raw};
    return rows;
}

Rows readingLineRows(const QList<ReadingLineRow> &lines)
{
    Rows rows{{QStringLiteral("line"), QStringLiteral("depth"), QStringLiteral("raw"), QStringLiteral("missing_why")}, {}};
    for (const ReadingLineRow &l : lines)
        rows.values << QVariantList{bound(l.line), bound(l.depth), bound(l.raw), bound(l.missingWhy)};
    return rows;
}

Rows downloadRows(const QList<DownloadRow> &downloads)
{
    Rows rows{{QStringLiteral("utc"), QStringLiteral("local"), QStringLiteral("port"), QStringLiteral("files")}, {}};
    for (const DownloadRow &d : downloads)
        rows.values << QVariantList{bound(d.utc), bound(d.local), bound(d.port), bound(d.files)};
    return rows;
}

} // namespace

// "INSERT INTO table (survey_id, columns...) VALUES (?, ...), (?, ...)" for
// many rows in one statement: a survey's 240 reading lines go in one trip.
bool SurveyStore::insertRows(QSqlQuery &q, const QString &table, qint64 surveyId, const QStringList &columns,
                             const QList<QVariantList> &rows)
{
    constexpr int perStatement = 250;
    // One group of placeholders, the survey id plus one for each column: with four columns,
    // "(?,?,?,?,?)".
    const QString one = u'(' + QStringList(columns.size() + 1, QStringLiteral("?")).join(u',') + u')';
    // Rows go in chunks of 250: 240 reading lines make one statement with 1200 placeholders, and
    // 251 rows make two. With no rows there is no statement, and the result is success.
    for (qsizetype from = 0; from < rows.size(); from += perStatement) {
        const qsizetype n = std::min<qsizetype>(perStatement, rows.size() - from);
        // A statement is prepared on the server, which takes the table's
        // lock there: a lock held elsewhere fails it (after the wait).
        q.prepare(QStringLiteral("INSERT INTO %1 (survey_id, %2) VALUES ")
                      .arg(table, columns.join(QStringLiteral(", ")))
                  + QStringList(n, one).join(u','));
        int at = 0;
        for (qsizetype k = from; k < from + n; ++k) {
            // Positions run across the whole statement: the second row's survey id is at index
            // columns.size() + 1.
            q.bindValue(at++, surveyId);
            for (const QVariant &v : rows[k])
                q.bindValue(at++, v);
        }
        // The first chunk that fails stops the rest; chunks already run stay unless the caller's
        // transaction undoes them.
        if (!m_archive.run(q))
            return false;
    }
    return true;
}

ArchiveResult<QHash<QByteArray, qint64>> SurveyStore::fingerprints()
{
    Archive &a = m_archive;
    QHash<QByteArray, qint64> prints;
    QSqlQuery q(a.db());
    // Forward-only, since the rows are read once, in order.
    q.setForwardOnly(true);
    // Only fingerprintSize + 1 bytes are read: a fingerprint longer than it should be keeps one
    // byte too many, so it still differs from every correct one, and a huge value is not read
    // whole.
    if (!a.ready() || !a.run(q, QStringLiteral("SELECT substr(fingerprint, 1, %1), id FROM surveys").arg(fingerprintSize + 1)))
        return a.lastError();
    while (q.next())
        prints.insert(q.value(0).toByteArray(), q.value(1).toLongLong());
    return prints;
}

ArchiveResult<SurveyRecord> SurveyStore::record(qint64 id)
{
    Archive &a = m_archive;
    if (!a.ready())
        return a.lastError();
    SurveyRecord r;
    QSqlQuery q(a.db());
    q.setForwardOnly(true);
    // The columns this program knows, each cut just past what it may hold,
    // and one row past the most a survey may have: what the other side
    // holds beyond that is found wrong without being read whole.
    auto rows = [&](const QString &columns, const char *table, const char *order, int most, auto rowAt, auto &into) {
        // LIMIT most + 1 lets one row too many come back, so a survey with more than the most
        // allowed is still seen to be too large.
        q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE survey_id = ? ORDER BY %3 LIMIT %4")
                      .arg(columns, QLatin1String(table), QLatin1String(order))
                      .arg(most + 1));
        q.addBindValue(id);
        if (!a.run(q))
            return false;
        // Made after run, once the result's columns are known.
        const RowReader row(q);
        while (q.next())
            into << rowAt(row);
        return true;
    };
    // The survey's own row comes first; without it there is nothing to read lines for.
    q.prepare(QStringLiteral("SELECT %1 FROM surveys WHERE id = ?").arg(recordSurveyColumns()));
    q.addBindValue(id);
    if (!a.run(q))
        return a.lastError();
    if (!q.next())
        return a.failure(QStringLiteral("there is no survey %1").arg(id));
    r.survey = surveyRowAt(RowReader(q));
    // Ordered by field, line and download id, so the same rows give equal lists in two archives,
    // as SurveyRecord's == compares them in order.
    if (!rows(recordHeaderLineColumns(), "header_lines", "field", BlockHeader::headerFields, headerLineAt, r.headerLines)
        || !rows(recordReadingLineColumns(), "reading_lines", "line", maxReadingLines, readingLineAt, r.readingLines)
        || !rows(recordDownloadColumns(), "downloads", "id", recordlimit::downloads, downloadAt, r.downloads))
        return a.lastError();
    return r;
}

ArchiveResult<int> SurveyStore::addRecords(const QList<SurveyRecord> &records)
{
    Archive &a = m_archive;
    int added = 0;
    // All records go in one transaction: a failure anywhere returns its error, and the count is
    // not returned.
    const auto done = a.inTransaction([&](QSqlQuery &q) -> ArchiveResult<void> {
        for (const SurveyRecord &r : records) {
            const Rows s = surveyRows(r.survey);
            // Another program (another laptop) may keep the same survey at this
            // very moment: the fingerprint is unique, and the second one skips it.
            q.prepare(QStringLiteral("INSERT INTO surveys (%1) VALUES (%2) ON CONFLICT (fingerprint) DO NOTHING RETURNING id")
                          .arg(s.columns.join(QStringLiteral(", ")),
                               QStringList(s.columns.size(), QStringLiteral("?")).join(u',')));
            for (int i = 0; i < s.columns.size(); ++i)
                q.bindValue(i, s.values.first().at(i));
            if (!a.run(q))
                return a.lastError();
            // RETURNING gives a row only when the survey was inserted; after a conflict there is
            // none, and the record is skipped uncounted, its lines and downloads not copied
            // either.
            if (!q.next())
                continue;
            // The new id ties the line and download rows to this survey.
            const qint64 id = q.value(0).toLongLong();
            // Ends the INSERT's result before q is prepared again for the line rows.
            q.finish();
            const Rows header = headerLineRows(r.headerLines);
            const Rows reading = readingLineRows(r.readingLines);
            const Rows downloads = downloadRows(r.downloads);
            if (!insertRows(q, QStringLiteral("header_lines"), id, header.columns, header.values)
                || !insertRows(q, QStringLiteral("reading_lines"), id, reading.columns, reading.values)
                || !insertRows(q, QStringLiteral("downloads"), id, downloads.columns, downloads.values))
                return a.lastError();
            // Counts new surveys only: three records, one of them already kept, give 2.
            ++added;
        }
        return {};
    });
    if (!done)
        return done.error();
    return added;
}

ArchiveResult<QHash<QByteArray, QString>> SurveyStore::downloadMarks()
{
    Archive &a = m_archive;
    QHash<QByteArray, QString> marks;
    QSqlQuery q(a.db());
    q.setForwardOnly(true);
    if (!a.ready() || !a.run(q, QStringLiteral("SELECT fingerprint, download_count, last_downloaded_utc FROM surveys")))
        return a.lastError();
    while (q.next())
        marks.insert(q.value(0).toByteArray(), q.value(1).toString() + u'|' + q.value(2).toString());
    // Downloads without a time (imports) leave the latest time as it is:
    // two archives that imported the same survey from different files
    // would show the same count and time. Their ports and files tell them apart.
    if (!a.run(q, QStringLiteral("SELECT s.fingerprint, d.port, d.files FROM downloads d JOIN surveys s ON s.id = d.survey_id "
                                 "WHERE d.utc IS NULL")))
        return a.lastError();
    QHash<QByteArray, QStringList> untimed;
    // Each untimed download is its port and its files joined by the character 0x1F.
    while (q.next())
        untimed[q.value(0).toByteArray()] << q.value(1).toString() + u'\x1f' + q.value(2).toString();
    for (auto it = untimed.begin(); it != untimed.end(); ++it) {
        // Sorted so that the order the rows came in does not change the mark, then appended after
        // "|" with the items joined by 0x1E.
        it->sort();
        marks[it.key()] += u'|' + it->join(u'\x1e');
    }
    return marks;
}

ArchiveResult<QList<DownloadRow>> SurveyStore::downloadsOf(qint64 id)
{
    Archive &a = m_archive;
    if (!a.ready())
        return a.lastError();
    QList<DownloadRow> rows;
    QSqlQuery q(a.db());
    q.setForwardOnly(true);
    // The same cut columns and the same limit of one row over the most that record() uses for
    // downloads.
    q.prepare(QStringLiteral("SELECT %1 FROM downloads WHERE survey_id = ? ORDER BY id LIMIT %2")
                  .arg(recordDownloadColumns())
                  .arg(recordlimit::downloads + 1));
    q.addBindValue(id);
    if (!a.run(q))
        return a.lastError();
    const RowReader row(q);
    while (q.next())
        rows << downloadAt(row);
    return rows;
}

ArchiveResult<void> SurveyStore::addDownloads(qint64 id, const QList<DownloadRow> &downloads)
{
    Archive &a = m_archive;
    // With nothing to add there is no transaction and no change to the survey's row.
    if (downloads.isEmpty())
        return {};
    return a.inTransaction([&](QSqlQuery &q) -> ArchiveResult<void> {
        const Rows rows = downloadRows(downloads);
        if (!insertRows(q, QStringLiteral("downloads"), id, rows.columns, rows.values))
            return a.lastError();
        // The count and the latest utc are worked out again from every download the survey now
        // has, so its row agrees with the downloads table; max skips NULL times, so imports leave
        // the latest time as it was.
        q.prepare(QStringLiteral("UPDATE surveys SET"
                                 " download_count = (SELECT count(*) FROM downloads WHERE survey_id = ?),"
                                 " last_downloaded_utc = (SELECT max(utc) FROM downloads WHERE survey_id = ?)"
                                 " WHERE id = ?"));
        // The same id three times, once for each placeholder in order.
        q.addBindValue(id);
        q.addBindValue(id);
        q.addBindValue(id);
        if (!a.run(q))
            return a.lastError();
        return {};
    });
}
