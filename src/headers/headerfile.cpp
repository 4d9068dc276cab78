/*
 * Keeps the 30 block headers as fixed-size records one after another in a single file. Each call
 * opens the file, seeks, reads or writes, and closes it again. Every call first refuses a record
 * outside 1..30, and also a path that is empty or names something other than a regular file. The
 * default path is the application's own folder when that folder can be written to.
 */
#include "headerfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
bool validRecord(int n) { return n >= 1 && n <= HeaderFile::records; }
// Record 1 starts at offset 0, and record 3 starts at twice the record size.
qint64 recordOffset(int n) { return qint64(n - 1) * BlockHeader::size; }
} // namespace

QString HeaderFile::notRegular() const
{
    const QFileInfo info(m_path);
    if (m_path.isEmpty())
        return QStringLiteral("no path");
    // A path with no file counts as usable: a read then fails to open, while a write in ReadWrite
    // mode creates the file.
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
    // A record past the end of a short file returns fewer bytes than a record, so it counts as a
    // failure and h stays unchanged.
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
    if (!f.seek(recordOffset(n)))
        return false;
    const bool ok = f.write(h.record()) == BlockHeader::size;
    // The flush is tried even after a short write, and both must succeed.
    return f.flush() && ok;
}

bool HeaderFile::writeDefaults() const
{
    if (!notRegular().isEmpty())
        return false;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    // Writing starts at offset 0 and the loop stops at the first short write.
    bool ok = f.seek(0);
    for (int n = 1; n <= records && ok; ++n)
        ok = f.write(defaultHeader(n).record()) == BlockHeader::size;
    return f.flush() && ok;
}

QString HeaderFile::defaultPath()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString inApp = QDir(appDir).filePath(QLatin1String(fileName));
    QFileInfo dirInfo(appDir);
    // Otherwise the path falls back to the application data location, which is created if it is
    // missing.
    if (!appDir.isEmpty() && dirInfo.isDir() && dirInfo.isWritable())
        return inApp;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return QDir(data).filePath(QLatin1String(fileName));
}
