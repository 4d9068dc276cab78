#include "pendingexport.h"

#include "exportfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace {

ExportNames namesWith(const QDir &dir, const QString &stem, const QString &mark)
{
    ExportNames n;
    n.header = dir.filePath(stem + QStringLiteral("dat") + mark + QStringLiteral(".dat"));
    n.working = dir.filePath(QStringLiteral("datiram") + mark + QStringLiteral(".dat"));
    n.table = dir.filePath(stem + QStringLiteral("num") + mark + QStringLiteral(".dat"));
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
    const QString base = headerComplete ? stem : QStringLiteral("BLOCK%1-").arg(block, 2, 10, QLatin1Char('0'));
    const ExportNames plain = namesWith(dir, base, {});
    if (headerComplete && (complete || !anyExists(plain)))
        return plain;
    for (int n = 1;; ++n) {
        const QString mark = n == 1 ? QStringLiteral("-incomplete") : QStringLiteral("-incomplete-%1").arg(n);
        const ExportNames marked = namesWith(dir, base, mark);
        if (!anyExists(marked) || n >= 10000)
            return marked;
    }
}

QString PendingExport::probe(const ExportNames &names)
{
    for (const QString &path : names.all()) {
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return path;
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
    for (const auto &[path, bytes] : files) {
        auto f = std::make_unique<QSaveFile>(path);
        ok = ok && f->open(QIODevice::WriteOnly) && f->write(bytes) == bytes.size() && f->flush();
        open.push_back(std::move(f));
    }
    QStringList written;
    for (auto &f : open) {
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
