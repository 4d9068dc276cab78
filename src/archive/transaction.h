#pragma once

#include "dialect.h"

#include <QString>

class QSqlDatabase;
class QSqlQuery;

// A write transaction on one connection, taken at once so that a lock held
// elsewhere shows at begin() (after the busy timeout) and not halfway
// through. What is not committed is rolled back when it goes out of scope,
// on every path out. Each step runs on the query it is given, so that a
// failure is that query's to report.
class Transaction
{
public:
    Transaction(const QSqlDatabase &db, const Dialect &dialect);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Begins the write transaction on `q`; false with q's error.
    bool begin(QSqlQuery &q);
    // Commits on `q`; false with q's error, and what was done rolled back.
    bool commit(QSqlQuery &q);
    // What was done undone now (the destructor does it otherwise).
    void rollBack();

private:
    QString m_connection;
    Dialect m_dialect;
    bool m_active = false;
};
