// Running the archive's queries: each failure reported once, the one-row
// query, write transactions, and the archive's clock.
#include "archive.h"
#include "sqlsteps.h"
#include "transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

bool Archive::ready()
{
    return m_open || fail(QStringLiteral("the archive is not open"));
}

bool Archive::run(QSqlQuery &q)
{
    // A statement that could not be prepared says why here, not later as
    // "Parameter count mismatch".
    return runPrepared(q) || failQuery(q);
}

bool Archive::run(QSqlQuery &q, const QString &sql)
{
    return runSql(q, sql) || failQuery(q);
}

QSqlQuery Archive::prepared(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    return q;
}

ArchiveResult<std::optional<QVariantList>> Archive::oneRow(const QString &sql, const QVariantList &binds)
{
    if (!ready())
        return lastError();
    QSqlQuery q = prepared(sql, binds);
    if (!run(q))
        return lastError();
    if (!q.next()) {
        // A query that fails while it steps to its row (SQLite reads lazily)
        // is a failure too, not "no row".
        if (q.lastError().isValid()) {
            failQuery(q);
            return lastError();
        }
        return std::optional<QVariantList>();
    }
    QVariantList row;
    for (int i = 0; i < q.record().count(); ++i)
        row << q.value(i);
    return std::optional<QVariantList>(row);
}

ArchiveResult<void> Archive::inTransaction(const std::function<ArchiveResult<void>(QSqlQuery &)> &steps)
{
    // Only an open archive that can be written takes a write transaction.
    if (!ready())
        return lastError();
    if (m_readOnly)
        return failure(QStringLiteral("the archive file is read-only"));
    Transaction t(db(), m_dialect);
    QSqlQuery q(db());
    if (!t.begin(q)) {
        failQuery(q);
        return lastError();
    }
    if (const auto done = steps(q); !done)
        return done;
    q.finish();
    if (!t.commit(q)) {
        failQuery(q);
        return lastError();
    }
    return {};
}

ArchiveResult<QDateTime> Archive::clock()
{
    if (!m_open || !m_dialect.isServer())
        return QDateTime::currentDateTimeUtc();
    const auto row = oneRow(QStringLiteral("SELECT CAST(extract(epoch FROM now()) * 1000 AS BIGINT)"));
    if (!row)
        return row.error();
    if (!*row)
        return failure(QStringLiteral("the server does not tell its time"));
    return QDateTime::fromMSecsSinceEpoch((*row)->at(0).toLongLong(), Qt::UTC);
}
