/*
 * Holds one write transaction, keeping the connection's name so that rollBack, and the destructor
 * through it, can send ROLLBACK without a query. m_active stops both commit and rollback from
 * running twice.
 */
#include "transaction.h"
#include "sqlsteps.h"

#include <QSqlDatabase>
#include <QSqlQuery>

Transaction::Transaction(const QSqlDatabase &db, const Dialect &dialect)
    : m_connection(db.connectionName()), m_dialect(dialect)
{
}

Transaction::~Transaction()
{
    rollBack();
}

bool Transaction::begin(QSqlQuery &q)
{
    m_active = runSql(q, m_dialect.beginWrite());
    return m_active;
}

bool Transaction::commit(QSqlQuery &q)
{
    if (!m_active)
        return false;
    // After a failed COMMIT, an explicit rollback ends the transaction on the connection.
    if (!runSql(q, QStringLiteral("COMMIT"))) {
        rollBack();
        return false;
    }
    m_active = false;
    return true;
}

void Transaction::rollBack()
{
    if (!m_active)
        return;
    m_active = false;
    QSqlQuery(QSqlDatabase::database(m_connection, false)).exec(QStringLiteral("ROLLBACK"));
}
