/*
 * Reads and writes 77-byte header records in one file and chooses where that file lives. Each call
 * first checks the record number and, through notRegular(), that the path names a regular file or
 * nothing yet; it then opens the file anew. pathFor() prefers a file beside the program and
 * otherwise falls back to the data folder that defaultPath() creates.
 */
#include "headerfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>

namespace {
bool validRecord(int n) { return n >= 1 && n <= HeaderFile::records; }
// Record 1 starts at byte 0 and record 3 at byte 154.
qint64 recordOffset(int n) { return qint64(n - 1) * BlockHeader::size; }
} // namespace

QString HeaderFile::notRegular() const
{
    const QFileInfo info(m_path);
    if (m_path.isEmpty())
        return QStringLiteral("no path");
    // A missing file is accepted, so that write() and writeDefaults() can create it when they open
    // it for reading and writing.
    if (!info.exists() || info.isFile())
        return {};
    return info.isDir() ? QStringLiteral("is a folder") : QStringLiteral("is not a regular file");
}

bool HeaderFile::read(int n, BlockHeader &h) const
{
    if (!validRecord(n) || !notRegular().isEmpty())
        return false;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (!f.seek(recordOffset(n)))
        return false;
    const QByteArray rec = f.read(BlockHeader::size);
    // A file too short to hold the whole record fails instead of giving a part-filled header.
    if (rec.size() != BlockHeader::size)
        return false;
    h = BlockHeader::fromRecord(rec);
    return true;
}

bool HeaderFile::write(int n, const BlockHeader &h) const
{
    if (!validRecord(n) || !notRegular().isEmpty())
        return false;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    // A file cut short by another program is first filled up to the record.
    if (f.size() < recordOffset(n) && !f.resize(recordOffset(n)))
        return false;
    // Record 3 of a 77-byte file is written at byte 154, after the file has grown to 154 bytes.
    if (!f.seek(recordOffset(n)))
        return false;
    const bool ok = f.write(h.record()) == BlockHeader::size;
    // flush() runs even after a failed write, and either failure makes the whole call fail.
    return f.flush() && ok;
}

bool HeaderFile::writeDefaults() const
{
    if (!notRegular().isEmpty())
        return false;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    // The file is not truncated: bytes past the last default record stay as they were. The loop
    // stops at the first short write.
    bool ok = f.seek(0);
    for (int n = 1; n <= records && ok; ++n)
        ok = f.write(defaultHeader(n).record()) == BlockHeader::size;
    return f.flush() && ok;
}

bool HeaderFile::underSystemPrefix(const QString &folder)
{
    // The trailing slash keeps "/usr" itself matching "/usr/" while "/usrdata" does not.
    const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + u'/';
    QStringList prefixes;
#ifdef Q_OS_WIN
    for (const char *var : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "SystemRoot"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty())
            prefixes << QDir::cleanPath(QDir::fromNativeSeparators(v)) + u'/';
    }
    return std::any_of(prefixes.cbegin(), prefixes.cend(),
                       [&](const QString &p) { return f.startsWith(p, Qt::CaseInsensitive); });
#else
    prefixes = {QStringLiteral("/usr/"), QStringLiteral("/opt/"), QStringLiteral("/bin/"),
                QStringLiteral("/sbin/"), QStringLiteral("/lib/"), QStringLiteral("/snap/")};
    return std::any_of(prefixes.cbegin(), prefixes.cend(), [&](const QString &p) { return f.startsWith(p); });
#endif
}

QString HeaderFile::pathFor(const QString &programFolder, const QString &dataFolder)
{
    const QString inData = QDir(dataFolder).filePath(QLatin1String(fileName));
    if (programFolder.isEmpty() || underSystemPrefix(programFolder))
        return inData;
    const QString beside = QDir(programFolder).filePath(QLatin1String(fileName));
    const QFileInfo existing(beside);
    if (existing.isFile() && existing.isWritable())
        return beside;
    // Whether the folder takes a new file is tried, not judged from its mode
    // bits (which do not tell for root, or on a read-only mount).
    QTemporaryFile probe(QDir(programFolder).filePath(QStringLiteral(".intestazione-XXXXXX")));
    // Because of short-circuiting, the probe is opened only when nothing is there; an existing
    // file that is not writable sends the path to the data folder. The probe is removed when it
    // goes out of scope.
    if (!existing.exists() && probe.open())
        return beside;
    return inData;
}

QString HeaderFile::defaultPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString path = pathFor(QCoreApplication::applicationDirPath(), data);
    // The data folder is made only when the chosen path lies inside it.
    if (path.startsWith(data))
        QDir().mkpath(data);
    return path;
}
