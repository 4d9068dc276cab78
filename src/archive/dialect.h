#pragma once

#include "archiveerror.h"

#include <QString>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

// Everything the archive says differently to SQLite (the laptop's file) and
// to PostgreSQL (the team server). The rest of the archive's SQL is written
// once and runs on both.
enum class Engine { SQLite, PostgreSQL };

struct Dialect
{
    Engine engine = Engine::SQLite;

    bool isServer() const { return engine == Engine::PostgreSQL; }
    // The Qt SQL driver.
    QString driver() const;
    // A write transaction that holds its lock from the start, so that a lock
    // held elsewhere shows here (after the wait) and not halfway through.
    QString beginWrite() const;
    // How many tables of the archive's schema have the name bound (0 or 1).
    QString tableCount() const;
    // "Contains, whatever the case" alike on both engines, beyond ASCII too
    // ("étude" finds "ÉTUDE"; LIKE folds only ASCII in SQLite, and ILIKE
    // follows the server's locale): the operator, and the pattern to bind
    // (each letter as the class of its cases, every other character as
    // itself).
    QString containsOperator() const;
    QString containsPattern(const QString &text) const;
    // A BLOB column as lower-case hex (how the tube settings name a survey).
    QString hexOf(const QString &column) const;
    // The text of an ISO 8601 UTC column as local "yyyy-MM-dd hh:mm:ss", '' when NULL.
    QString localTimeOf(const QString &column) const;
    // A table statement written with {ID} (the row id key), {BLOB}, {REAL}
    // and {NOROWID} in this engine's words.
    QString ddl(const char *statement) const;

    // The archive's mark, read and written inside the upgrade's write
    // transaction: in a file PRAGMA application_id and user_version, on the
    // server the table archive_info. A server database without the mark but
    // with a surveys table gives version -1 (someone else's).
    bool readMark(QSqlQuery &q, int *appId, int *version) const;
    bool writeMark(QSqlQuery &q, int appId, int version) const;
    // One creator or upgrader at a time: the file's write lock is enough,
    // the server takes an advisory lock until the transaction ends.
    bool lockForUpgrade(QSqlQuery &q, int key) const;
    // An upgrade step that reads the whole archive may take longer than the
    // server's statement limit (archiveserver.cpp): lifted for its
    // transaction only.
    bool unboundStatements(QSqlQuery &q) const;
};

// How long the team archive's connection waits, in seconds: for the
// connection and for a lock another program holds; for one statement (and
// how long the server keeps a transaction that nobody goes on with).
constexpr int serverWaitSeconds = 10;
constexpr int serverStatementSeconds = 60;
// How long a lock another program holds is waited for: serverWaitSeconds;
// the tests shorten it with MARVOLEX_TEST_SERVER_LOCK_S, nobody else.
int serverLockSeconds();
// The settings that bound them ("lock_timeout = '10s'", ...), set on every
// connection to the server.
QStringList serverLimits();

// One place that turns a failure of either engine into the operator's words.
QString archiveReason(const QSqlError &e, Engine engine, const QString &server = {},
                      const QString &database = {});

// Sets a connection setting of a file archive ("foreign_keys=ON") and reads
// it back: an error with the reason in the archive's words (the file not
// named) when SQLite refuses it or keeps another value than `expected`
// (foreign keys asked for inside a transaction, or an SQLite built without
// them).
ArchiveResult<void> setPragma(const QSqlDatabase &d, const QString &setting, int expected);
