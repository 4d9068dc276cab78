#include "archive.h"
#include "sqlsteps.h"

#include "archiveschema.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>
#include <QtEndian>

#include <cstdio>
#include <mutex>

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString newConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("marvolex-archive-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// Qt warns on standard error when a connection goes while a query of it
// still exists (a list model that outlives the archive): the archive is
// closed on purpose, the query stops working, and the warning is only noise
// for the operator. The filter is installed once; it drops only that
// warning, for the connection this thread is removing.
QtMessageHandler previousHandler = nullptr;
thread_local QString removing;

void dropInUseWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && !removing.isEmpty()
        && message.startsWith(QLatin1String("QSqlDatabasePrivate::removeDatabase"))
        && message.contains(u'\'' + removing + u'\''))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void removeQuietly(const QString &connection)
{
    static std::once_flag installed;
    std::call_once(installed, [] { previousHandler = qInstallMessageHandler(dropInUseWarning); });
    removing = connection;
    QSqlDatabase::removeDatabase(connection);
    removing.clear();
}

// The "-wal" file beside an archive: when there is none, nobody is writing
// it in WAL mode, and the file holds all of it.
bool hasWal(const QString &path)
{
    return QFileInfo::exists(path + QStringLiteral("-wal"));
}

// The name that opens `path` read-only without creating "-wal" and "-shm"
// beside it: SQLite is told that nobody changes the file.
QString immutableName(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1");
}

} // namespace

Archive::Archive() : m_connection(newConnectionName()) {}

Archive::~Archive()
{
    close();
}

QString Archive::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("surveys.sqlite"));
}

bool Archive::isServerAddress(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QSqlDatabase Archive::db() const
{
    return QSqlDatabase::database(m_connection, false);
}

ArchiveError Archive::sentence(const QString &reason) const
{
    return {(m_dialect.isServer() ? m_path : shown(m_path)) + QStringLiteral(": ") + reason};
}

bool Archive::fail(const QString &reason)
{
    m_error = sentence(reason).sentence;
    return false;
}

ArchiveError Archive::failure(const QString &reason)
{
    fail(reason);
    return lastError();
}

ArchiveResult<void> Archive::opened() const
{
    if (m_open)
        return {};
    if (!m_openError.isEmpty())
        return ArchiveError{m_openError};
    return sentence(QStringLiteral("the archive is not open"));
}

bool Archive::failWith(const QSqlError &e)
{
    QString why = archiveReason(e, m_dialect.engine, m_server, m_database);
    // A full disk shows in SQLite as an I/O error as often as "full".
    if (!m_dialect.isServer() && (e.nativeErrorCode().toInt() & 0xFF) == 10) {
        const QStorageInfo volume(QFileInfo(m_path).absolutePath());
        if (volume.isValid() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < 1024 * 1024)
            why = QStringLiteral("the disk is full (%1)").arg(e.databaseText().simplified());
    }
    return fail(why);
}

bool Archive::failQuery(const QSqlQuery &q)
{
    return failWith(q.lastError());
}

void Archive::close()
{
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase d = db();
            d.close();
        }
        removeQuietly(m_connection);
    }
    m_open = false;
}

// Looks at the file before anything may write to it: a file that is not
// SQLite, or whose header says another program's or a newer version's, is
// refused as it is. A file shorter than its header's page count is in doubt
// only: another program's checkpoint may be growing it right now, so SQLite
// judges it later, under its own lock.
bool Archive::check(const QString &path, bool *isNew, bool *sizeInDoubt)
{
    const QFileInfo info(path);
    *isNew = !info.exists() || (info.isFile() && info.size() == 0);
    *sizeInDoubt = false;
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("not a file"));
    if (*isNew)
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the archive cannot be read (%1)").arg(f.errorString()));
    const QByteArray head = f.read(100);
    const qint64 size = f.size();
    f.close();
    if (head.size() < 100 || !head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return fail(QStringLiteral("not a survey archive"));
    const quint32 version = qFromBigEndian<quint32>(head.constData() + 60);
    const quint32 appId = qFromBigEndian<quint32>(head.constData() + 68);
    if (appId != 0 && appId != quint32(archiveApplicationId))
        return fail(QStringLiteral("not a survey archive; it is left as it is"));
    if (appId == quint32(archiveApplicationId) && version > quint32(archiveVersion))
        return fail(QStringLiteral("made by a newer version of the program (archive version %1, this one "
                                   "reads up to %2); it is left as it is")
                        .arg(version)
                        .arg(archiveVersion));
    // Page size (1 means 65536) and the page count, which is valid when the
    // change counter matches the version-valid-for number.
    quint32 pageSize = qFromBigEndian<quint16>(head.constData() + 16);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = qFromBigEndian<quint32>(head.constData() + 28);
    const quint32 changes = qFromBigEndian<quint32>(head.constData() + 24);
    const quint32 validFor = qFromBigEndian<quint32>(head.constData() + 92);
    *sizeInDoubt = pages > 0 && changes == validFor && qint64(pages) * pageSize > size;
    return true;
}

ArchiveResult<void> Archive::open(const QString &path)
{
    if (openAt(path)) {
        m_openError.clear();
        return {};
    }
    m_openError = m_error;
    return lastError();
}

bool Archive::openAt(const QString &path)
{
    close();
    m_error.clear();
    m_readOnly = false;
    m_addressRefused = false;
    m_server.clear();
    m_database.clear();
    if (isServerAddress(path)) {
        m_dialect = Dialect{Engine::PostgreSQL};
        return openServer(path);
    }
    m_dialect = Dialect{Engine::SQLite};
    m_path = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    return openFile();
}

// SQLite switches a new file to WAL under an exclusive lock and does not
// wait for it on its own: another program creating the same archive at
// this moment is waited for as any write is, up to the busy timeout.
bool Archive::setWal()
{
    QSqlQuery q(db());
    if (runToRow(q, QStringLiteral("PRAGMA journal_mode"))
        && q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        return true;
    QDeadlineTimer deadline(m_busyTimeoutMs);
    for (;;) {
        if (runToRow(q, QStringLiteral("PRAGMA journal_mode=WAL")))
            return true;
        const int code = q.lastError().nativeErrorCode().toInt() & 0xFF;
        if ((code != 5 && code != 6) || deadline.hasExpired())
            return failQuery(q);
        q.finish();
        QThread::msleep(20);
    }
}

// What the file is, read through `d` opened read-only (`quiet`: as it
// stands, without locks and without creating anything beside it). `d` is
// left open, or closed when it cannot be opened.
ArchiveLook Archive::lookAtFile(QSqlDatabase &d, bool quiet, bool sizeInDoubt, const QString &timeout)
{
    d.setDatabaseName(quiet ? immutableName(m_path) : m_path);
    d.setConnectOptions(timeout + QStringLiteral(";QSQLITE_OPEN_READONLY")
                        + (quiet ? QStringLiteral(";QSQLITE_OPEN_URI") : QString()));
    if (!d.open())
        return {};
    ArchiveLook look = archiveKind(d);
    if (sizeInDoubt && look.kind != ArchiveKind::Unreadable) {
        // SQLite reads every page: a file that lost its end shows here.
        QSqlQuery q(d);
        if (!runToRow(q, QStringLiteral("PRAGMA quick_check(1)")))
            look = {ArchiveKind::Unreadable, archiveReason(q.lastError(), m_dialect.engine)};
        else if (q.value(0).toString() != QLatin1String("ok"))
            look = {ArchiveKind::Unreadable,
                    QStringLiteral("the archive is damaged (%1)").arg(q.value(0).toString().simplified())};
    }
    return look;
}

bool Archive::openFile()
{
    bool isNew = false;
    bool sizeInDoubt = false;
    bool current = false; // of this version already: no write needed to open it
    if (!check(m_path, &isNew, &sizeInDoubt))
        return false;
    if (isNew && !QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return fail(QStringLiteral("the folder cannot be created"));

    const QString timeout = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs);
    QSqlDatabase d = QSqlDatabase::addDatabase(m_dialect.driver(), m_connection);
    const bool folderWritable = QFileInfo(QFileInfo(m_path).absolutePath()).isWritable();

    if (!isNew) {
        // Read-only first: what the file is, before anything is written.
        // Without a "-wal" beside it, the file is read as it stands and
        // nothing is created beside it. Such a look takes no lock, so
        // another program checkpointing this moment can show it pages
        // half-written: what it finds unreadable is looked at again under
        // SQLite's locks before it is called damaged.
        ArchiveLook look = lookAtFile(d, !hasWal(m_path), sizeInDoubt, timeout);
        if (!d.isOpen())
            return failWith(d.lastError());
        if (look.kind == ArchiveKind::Unreadable && d.databaseName() != m_path) {
            d.close();
            look = lookAtFile(d, false, sizeInDoubt, timeout);
            if (!d.isOpen())
                return failWith(d.lastError());
        }
        d.close();
        const ArchiveKind kind = look.kind;
        current = kind == ArchiveKind::Current;
        switch (kind) {
        case ArchiveKind::Current:
        case ArchiveKind::Older:
        case ArchiveKind::Empty:
            break;
        case ArchiveKind::Foreign:
        case ArchiveKind::Newer:
        case ArchiveKind::Unreadable:
            return fail(look.why);
        }
        if (!QFileInfo(m_path).isWritable() || !folderWritable) {
            // An archive of an earlier version is read as it is (what it
            // lacks, such as tube settings, reads as not set).
            if (kind != ArchiveKind::Current && kind != ArchiveKind::Older)
                return fail(QStringLiteral("the file is read-only and cannot be made an archive of this version"));
            // A folder nobody can write holds no "-wal" to come: the file
            // is read as it is, and nothing is created beside it.
            const bool immutable = !folderWritable && !hasWal(m_path);
            d.setDatabaseName(immutable ? immutableName(m_path) : m_path);
            d.setConnectOptions(timeout + QStringLiteral(";QSQLITE_OPEN_READONLY")
                                + (immutable ? QStringLiteral(";QSQLITE_OPEN_URI") : QString()));
            if (!d.open())
                return failWith(d.lastError());
            m_readOnly = true;
            m_open = true;
            return true;
        }
    }

    d.setDatabaseName(m_path);
    d.setConnectOptions(timeout);
    if (!d.open())
        return failWith(d.lastError());
    // WAL lets the window read while the command line writes, and the other
    // way round. FULL: a survey is on the disk when store() returns.
    if (!setWal()) {
        close();
        return false;
    }
    // Deleting a survey takes its downloads and readings with it only when
    // SQLite keeps the foreign keys: an archive without them is not opened.
    for (const auto &[setting, expected] : {std::pair{QStringLiteral("synchronous=FULL"), 2},
                                            std::pair{QStringLiteral("foreign_keys=ON"), 1}}) {
        if (const ArchiveResult<void> set = setPragma(d, setting, expected); !set) {
            fail(set.error().sentence);
            close();
            return false;
        }
    }
    if (!current) {
        if (const ArchiveResult<void> made = migrateArchive(d, m_dialect); !made) {
            fail(made.error().sentence);
            close();
            return false;
        }
    }
    m_open = true;
    return true;
}
