/*
 * runToRow leaves q on its first row; runSql and runPrepared leave it before any row.
 */
#include "sqlsteps.h"

#include <QSqlError>
#include <QSqlQuery>

bool runSql(QSqlQuery &q, const QString &sql)
{
    return q.exec(sql);
}

bool runPrepared(QSqlQuery &q)
{
    return !q.lastError().isValid() && q.exec();
}

bool runToRow(QSqlQuery &q, const QString &sql)
{
    return q.exec(sql) && q.next();
}
