#pragma once

class QSqlQuery;
class QString;

// Running one statement on a query, for the archive's connection (whose
// run() reports the failure) and for the steps of opening and upgrading
// that come before it. Each returns false with the failure left in
// q.lastError(), for the caller to say once in its own words.

// Runs `sql` on `q`.
bool runSql(QSqlQuery &q, const QString &sql);
// Runs `q` as prepared: a statement that could not be prepared fails with
// its own reason, not with the "Parameter count mismatch" that running it
// would give.
bool runPrepared(QSqlQuery &q);
// Runs `sql` and steps onto its first row: a statement that yields none
// fails (the PRAGMAs and counts asked this way always yield one).
bool runToRow(QSqlQuery &q, const QString &sql);
