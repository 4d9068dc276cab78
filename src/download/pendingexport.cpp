/*
 * Picks the paths of a download's three export files, detects when those paths hold another
 * survey, and writes the files through QSaveFile so a file replaces its old version only on
 * commit. exportNames chooses the plain names or the first free "-incomplete" variant.
 * filesOfAnotherSurvey compares the old header file's date and time records with the new header.
 * probe tests writability without leaving files, and write commits only when all three were
 * written.
 */
#include "pendingexport.h"

#include "download/exportfiles.h"

#include "core/filetarget.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace {

ExportNames namesWith(const QDir &dir, const QString &stem, const QString &mark)
{
    ExportNames n;
    const ExportFileNames names = exportFileNames(stem, mark);
    n.header = dir.filePath(names.header);
    n.working = dir.filePath(names.working);
    n.table = dir.filePath(names.table);
    // Any mark makes the names incomplete, which filesOfAnotherSurvey then ignores.
    n.incomplete = !mark.isEmpty();
    return n;
}

bool anyExists(const ExportNames &n)
{
    for (const QString &path : n.all())
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            return true;
    return false;
}

} // namespace

ExportNames exportNames(const QString &folder, const QString &stem, int block, bool headerComplete,
                        bool complete)
{
    const QDir dir(folder);
    // Without a full header the base is the block, e.g. block 2 gives "BLOCK02-".
    const QString base = headerComplete ? stem : QStringLiteral("BLOCK%1-").arg(block, 2, 10, QLatin1Char('0'));
    const ExportNames plain = namesWith(dir, base, {});
    // Plain names go to a complete download even when taken, and to one with a full header only
    // when all three are free. A header with a missing line never gets them.
    if (headerComplete && (complete || !anyExists(plain)))
        return plain;
    for (int n = 1;; ++n) {
        // n = 1 gives "-incomplete", n = 2 gives "-incomplete-2", and so on.
        const QString mark = n == 1 ? QStringLiteral("-incomplete") : QStringLiteral("-incomplete-%1").arg(n);
        const ExportNames marked = namesWith(dir, base, mark);
        // The search stops at 10000 and returns that name whether or not it is free.
        if (!anyExists(marked) || n >= 10000)
            return marked;
    }
}

QString ReplacedFiles::when() const
{
    // "09:15:00" becomes "09:15", while "09:15:30" is kept whole.
    return time.endsWith(QLatin1String(":00")) ? date + u' ' + time.chopped(3) : date + u' ' + time;
}

ReplacedFiles filesOfAnotherSurvey(const ExportNames &names, const QByteArray &newHeader)
{
    ReplacedFiles r;
    if (names.incomplete)
        return r;
    constexpr int records = 19;
    // Both the old and the new header must be exactly 19 records long, or nothing is reported.
    constexpr qint64 size = records * ExportHeaderLine::size;
    const BoundedRead old = readBounded(names.header, size);
    if (!old.ok || old.bytes.size() != size || newHeader.size() != size)
        return r;
    // Lines 17 and 19: "Data: ;DD/MM/YY" and "Ora:;hh:mm:ss".
    auto text = [](const QByteArray &file, int line) {
        // Line k starts at (k - 1) records; the record's last two bytes are left out before
        // trimming.
        return file.mid((line - 1) * ExportHeaderLine::size, ExportHeaderLine::size - 2).trimmed();
    };
    const QByteArray oldDate = text(old.bytes, 17), oldTime = text(old.bytes, 19);
    if (!oldDate.startsWith("Data: ;") || !oldTime.startsWith("Ora:;"))
        return r;
    // The same date and time means the same survey, so nothing would be lost.
    if (oldDate == text(newHeader, 17) && oldTime == text(newHeader, 19))
        return r;
    // mid(7) and mid(5) drop the 7-character "Data: ;" and the 5-character "Ora:;".
    r.date = QString::fromLatin1(oldDate.mid(7));
    r.time = QString::fromLatin1(oldTime.mid(5));
    r.headerPath = names.header;
    r.workingPath = names.working;
    r.tablePath = names.table;
    r.header = old.bytes;
    const qint64 limit = 1024 * 1024;
    // The other two files are read up to 1 MiB each; a failed read leaves them empty while
    // `header` stays filled.
    if (const BoundedRead t = readBounded(names.table, limit); t.ok)
        r.table = t.bytes;
    if (const BoundedRead w = readBounded(names.working, limit); w.ok)
        r.working = w.bytes;
    return r;
}

QString PendingExport::probe(const ExportNames &names)
{
    for (const QString &path : names.all()) {
        // A device or a named pipe under the name is never replaced.
        if (!refusedTarget(path).isEmpty())
            return path;
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return path;
        // Cancelling discards the temporary file, so the existing file is never touched.
        f.cancelWriting();
    }
    return {};
}

QStringList PendingExport::write(const ExportNames &names, const QByteArray &header, const QByteArray &working,
                                 const QByteArray &table, QStringList *unwritten)
{
    const QList<QPair<QString, QByteArray>> files{
        {names.header, header}, {names.working, working}, {names.table, table}};
    std::vector<std::unique_ptr<QSaveFile>> open;
    bool ok = true;
    // Every name is checked for refusal first; after the first failure, no later file is even
    // opened.
    for (const auto &file : files)
        ok = ok && refusedTarget(file.first).isEmpty();
    for (const auto &[path, bytes] : files) {
        auto f = std::make_unique<QSaveFile>(path);
        ok = ok && f->open(QIODevice::WriteOnly) && f->write(bytes) == bytes.size() && f->flush();
        open.push_back(std::move(f));
    }
    QStringList written;
    for (auto &f : open) {
        // Commits run in order, so files committed before a failing commit stay in place.
        if (!ok) {
            f->cancelWriting();
            *unwritten << f->fileName();
        } else if (f->commit()) {
            written << f->fileName();
        } else {
            *unwritten << f->fileName();
        }
    }
    return written;
}
