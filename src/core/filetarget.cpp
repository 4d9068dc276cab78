/*
 * Guards the program's file input and output. refusedTarget and readBounded accept only regular
 * files, or a path with nothing there yet. isStandardOutput picks out the names that mean standard
 * output, and shownPath makes a path printable on one line.
 */
#include "filetarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString refusedTarget(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (info.isDir())
        return QStringLiteral("is a folder, not a file");
    // This is reached for device nodes, named pipes and sockets.
    if (!info.isFile())
        return QStringLiteral("not a regular file");
    return {};
}

bool isStandardOutput(const QString &path)
{
    return path == u"-" || path == u"/dev/stdout" || path == u"/dev/fd/1" || path == u"/proc/self/fd/1";
}

BoundedRead readBounded(const QString &path, qint64 limit)
{
    BoundedRead r;
    // A named pipe or a device would block the open or the first read.
    if (const QFileInfo info(path); info.exists() && !info.isFile()) {
        r.error = QStringLiteral("not a regular file");
        return r;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = f.errorString();
        return r;
    }
    // Read in pieces and stop one byte past the limit: what the file claims
    // as its size is not trusted.
    while (r.bytes.size() <= limit) {
        // Each read asks for at most 64 KiB and never more than limit + 1 bytes in all; with a
        // limit of 100, a 150-byte file yields 101 bytes and is then reported too large.
        const QByteArray piece = f.read(qMin<qint64>(64 * 1024, limit + 1 - r.bytes.size()));
        if (piece.isEmpty())
            break;
        r.bytes += piece;
    }
    // A read error counts only when the limit was not passed; once past it, the file is reported
    // too large instead.
    if (f.error() != QFileDevice::NoError && r.bytes.size() <= limit) {
        r.error = f.errorString();
        r.bytes.clear();
        return r;
    }
    if (r.bytes.size() > limit) {
        r.tooLarge = true;
        r.bytes.clear();
        return r;
    }
    r.ok = true;
    return r;
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString shownPath(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    QString out;
    out.reserve(native.size());
    for (const QChar c : native) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}
