#include "archive.h"

#include "archiveschema.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStandardPaths>
#include <QtEndian>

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

// What an SQLite failure means to the engineer.
QString reasonOf(const QSqlError &e)
{
    const QString native = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    switch (e.nativeErrorCode().toInt() & 0xFF) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return QStringLiteral("the archive is in use by another program (%1)").arg(native);
    case 8: // SQLITE_READONLY
        return QStringLiteral("the archive cannot be written (%1)").arg(native);
    case 10: // SQLITE_IOERR
        return QStringLiteral("the archive could not be read or written (%1)").arg(native);
    case 11: // SQLITE_CORRUPT
        return QStringLiteral("the archive is damaged (%1)").arg(native);
    case 13: // SQLITE_FULL
        return QStringLiteral("the disk is full (%1)").arg(native);
    case 14: // SQLITE_CANTOPEN
        return QStringLiteral("the archive cannot be opened (%1)").arg(native);
    case 26: // SQLITE_NOTADB
        return QStringLiteral("not a survey archive (%1)").arg(native);
    default:
        return native;
    }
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

QSqlDatabase Archive::db() const
{
    return QSqlDatabase::database(m_connection, false);
}

bool Archive::fail(const QString &reason)
{
    m_error = shown(m_path) + QStringLiteral(": ") + reason;
    return false;
}

bool Archive::failQuery(const QSqlQuery &q)
{
    return fail(reasonOf(q.lastError()));
}

void Archive::close()
{
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase d = db();
            d.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_open = false;
}

// Looks at the file before anything may write to it: a file that is not
// SQLite, or is shorter than its own header says, is refused as it is.
bool Archive::check(const QString &path, bool *isNew)
{
    const QFileInfo info(path);
    *isNew = !info.exists() || (info.isFile() && info.size() == 0);
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("not a file"));
    if (*isNew)
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the archive cannot be read (%1)").arg(f.errorString()));
    const QByteArray head = f.read(100);
    if (head.size() < 100 || !head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return fail(QStringLiteral("not a survey archive"));
    // Page size (1 means 65536) and the page count, which is valid when the
    // change counter matches the version-valid-for number.
    quint32 pageSize = qFromBigEndian<quint16>(head.constData() + 16);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = qFromBigEndian<quint32>(head.constData() + 28);
    const quint32 changes = qFromBigEndian<quint32>(head.constData() + 24);
    const quint32 validFor = qFromBigEndian<quint32>(head.constData() + 92);
    if (pages > 0 && changes == validFor && qint64(pages) * pageSize > info.size())
        return fail(QStringLiteral("the archive is damaged: the file holds %1 of its %2 bytes")
                        .arg(info.size())
                        .arg(qint64(pages) * pageSize));
    return true;
}

bool Archive::open(const QString &path)
{
    close();
    m_error.clear();
    m_readOnly = false;
    m_path = QDir::cleanPath(QDir::current().absoluteFilePath(path));

    bool isNew = false;
    if (!check(m_path, &isNew))
        return false;
    if (isNew && !QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return fail(QStringLiteral("the folder cannot be created"));

    const QString timeout = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs);
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    d.setDatabaseName(m_path);

    if (!isNew) {
        // Read-only first: what the file is, before anything is written.
        d.setConnectOptions(timeout + QStringLiteral(";QSQLITE_OPEN_READONLY"));
        if (!d.open())
            return fail(reasonOf(d.lastError()));
        QString why;
        const ArchiveKind kind = archiveKind(d, &why);
        d.close();
        switch (kind) {
        case ArchiveKind::Current:
        case ArchiveKind::Older:
        case ArchiveKind::Empty:
            break;
        case ArchiveKind::Foreign:
        case ArchiveKind::Newer:
        case ArchiveKind::Unreadable:
            return fail(why);
        }
        if (!QFileInfo(m_path).isWritable() || !QFileInfo(QFileInfo(m_path).absolutePath()).isWritable()) {
            if (kind != ArchiveKind::Current)
                return fail(QStringLiteral("the file is read-only and cannot be made an archive of this version"));
            d.setConnectOptions(timeout + QStringLiteral(";QSQLITE_OPEN_READONLY"));
            if (!d.open())
                return fail(reasonOf(d.lastError()));
            m_readOnly = true;
            m_open = true;
            return true;
        }
    }

    d.setConnectOptions(timeout);
    if (!d.open())
        return fail(reasonOf(d.lastError()));
    QSqlQuery q(d);
    // WAL lets the window read while the command line writes, and the other
    // way round. FULL: a survey is on the disk when store() returns.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next()) {
        failQuery(q);
        close();
        return false;
    }
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    q.finish();
    QString why;
    if (!migrateArchive(d, &why)) {
        fail(why);
        close();
        return false;
    }
    m_open = true;
    return true;
}

QString Archive::reason(const QSqlError &e)
{
    return reasonOf(e);
}
