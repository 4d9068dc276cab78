#pragma once

#include "archiveerror.h"
#include "dialect.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

enum class ArchiveKind;
class QSqlDatabase;
class QSqlError;
class QSqlQuery;
struct ArchiveLook;

// The survey archive: every survey the program has come to know, in one
// SQLite file that the window and the command line can share (WAL journal,
// busy timeout). Each Archive is its own connection; what it holds is read
// and written through the stores over it: SurveyStore (surveystore.h),
// TubeSettingsStore (tubesettingsstore.h), TubeStore (tubestore.h) and
// SyncMarks (syncmarks.h).
//
// Nothing is written to a file that is not an archive or that a newer version
// of the program made: open() checks before it writes. Every operation, here
// and in the stores, returns an ArchiveResult: the value, or the error whose
// sentence names the file.
class Archive
{
public:
    Archive();
    ~Archive();
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    // "surveys.sqlite" in the per-user application data folder.
    static QString defaultPath();
    // How long a write waits for another program's lock before giving up
    // (set before open()).
    void setBusyTimeout(int ms) { m_busyTimeoutMs = ms; }

    // Opens the archive at `path`, creating it (and its folder) when missing;
    // or, for a "postgresql://" address, the team archive on that server
    // (its tables created on first use). A password in the address is
    // refused: it comes from ~/.pgpass or PGPASSWORD.
    ArchiveResult<void> open(const QString &path);
    // Whether `location` names a server rather than a file.
    static bool isServerAddress(const QString &location);
    // A server address as messages show it: without any password.
    static QString addressShown(const QString &address);
    const Dialect &dialect() const { return m_dialect; }
    // The last open() failed on the server address itself (a password in
    // it, not an address, a parameter not taken), before any connection.
    bool addressRefused() const { return m_addressRefused; }
    void close();
    bool isOpen() const { return m_open; }
    // Done when the archive is open; otherwise why it is not: the failure
    // of the last open(), or "the archive is not open".
    ArchiveResult<void> opened() const;
    // The file cannot be written: the archive can be read, not changed.
    bool readOnly() const { return m_readOnly; }
    // The file, or the server's address without any password.
    QString path() const { return m_path; }
    QString connectionName() const { return m_connection; }

    // The time now by this archive's clock: the server's for the team
    // archive, this computer's for a file. A server that cannot be asked
    // is an error, never this computer's time.
    ArchiveResult<QDateTime> clock();

private:
    // The stores run their queries through the helpers below.
    friend class SurveyStore;
    friend class SyncMarks;
    friend class TubeSettingsStore;
    friend class TubeStore;
    // Each failure is reported once, as "<file>: <reason>", and kept for
    // lastError() (what the stores return); all of these return false.
    bool fail(const QString &reason);
    // fail(), the error returned.
    ArchiveError failure(const QString &reason);
    ArchiveError lastError() const { return {m_error}; }
    // `reason` as the sentence of a failure of this archive.
    ArchiveError sentence(const QString &reason) const;
    bool failQuery(const QSqlQuery &q);
    bool failWith(const QSqlError &e);
    // The archive is open, or that is the failure.
    bool ready();
    // Runs the prepared `q` (or `sql` on it); false with its failure reported.
    bool run(QSqlQuery &q);
    bool run(QSqlQuery &q, const QString &sql);
    // `sql` prepared on this connection with `binds` bound in order.
    QSqlQuery prepared(const QString &sql, const QVariantList &binds = {}) const;
    // The one row `sql` yields with `binds` (its columns in order), or none;
    // a failed query is the error, never "no row".
    ArchiveResult<std::optional<QVariantList>> oneRow(const QString &sql, const QVariantList &binds = {});
    // `steps` run on a query of this connection in one write transaction,
    // begun on this archive (open and writable): committed when they are
    // done, rolled back on any failure (theirs, the begin's or the
    // commit's), which is what comes back.
    ArchiveResult<void> inTransaction(const std::function<ArchiveResult<void>(QSqlQuery &)> &steps);

    bool openAt(const QString &path);
    bool check(const QString &path, bool *isNew, bool *sizeInDoubt);
    bool openFile();
    ArchiveLook lookAtFile(QSqlDatabase &d, bool quiet, bool sizeInDoubt, const QString &timeout);
    bool openServer(const QString &address);
    bool setWal();
    QSqlDatabase db() const;

    QString m_connection;
    Dialect m_dialect;
    QString m_path;
    QString m_server;   // host (or socket folder) and port, for messages
    QString m_database; // database name on the server
    QString m_error;     // the last failure
    QString m_openError; // the last open()'s failure, while not open
    bool m_open = false;
    bool m_readOnly = false;
    bool m_addressRefused = false;
    int m_busyTimeoutMs = 3000;
};
