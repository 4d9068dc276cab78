/*
 * Publishes a site so that readers of the target folder never see half of one. publishSite checks
 * the folder with siteFolderRefusal, takes a lock file beside it, and clears marked leftovers. It
 * then writes the mark, the stylesheet, every tube page and finally the index into a temporary
 * folder in the same parent, and puts that folder in place with putInPlace. Any failure returns
 * before the swap, and the QTemporaryDir then removes the partly written folder. After a swap, the
 * temporary path holds the earlier site, which goes the same way; the lock is released as the
 * function returns.
 */
#include "sitewriter.h"

#include "htmltext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <cstdio>
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <stdio.h>
#endif

namespace {

// Paths in messages use the platform's separators.
QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// The mark must be a real file, not a symbolic link, for the folder to count as an earlier publish
// that may be replaced or deleted.
bool isMarked(const QString &dir)
{
    const QFileInfo mark(QDir(dir).filePath(QLatin1String(siteMarkName)));
    return mark.isFile() && !mark.isSymLink();
}

// The prefix of the folders a publish writes beside `dir`.
QString workPrefix(const QFileInfo &dir)
{
    // For a folder named "site" this gives ".site.publish-". The lock file and the work folders
    // share it, as hidden entries in the parent.
    return u'.' + dir.fileName() + QStringLiteral(".publish-");
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *why)
{
    QFile f(path);
    // A failed open, a short write or a failed flush each count as failure, with Qt's error text
    // in the reason.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
        *why = QStringLiteral("cannot write %1 (%2)").arg(shown(path), f.errorString());
        return false;
    }
    f.close();
    return true;
}

// Swaps the two folders in one step where the system can; elsewhere moves
// `dir` aside and `fresh` in. `fresh` then holds what `dir` held.
bool putInPlace(const QString &fresh, const QString &dir, bool dirExists, QString *why)
{
    // With nothing there yet, a plain rename of the new folder is enough.
    if (!dirExists) {
        if (QDir().rename(fresh, dir))
            return true;
        *why = QStringLiteral("cannot move the new site to %1").arg(shown(dir));
        return false;
    }
#ifdef Q_OS_LINUX
    // RENAME_EXCHANGE swaps both paths at once, so the target path always names a whole site.
    if (::renameat2(AT_FDCWD, QFile::encodeName(fresh).constData(), AT_FDCWD, QFile::encodeName(dir).constData(),
                    RENAME_EXCHANGE) == 0)
        return true;
    // These errors mean the kernel or filesystem cannot exchange; those cases fall through to the
    // two renames below. Any other error fails.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        *why = QStringLiteral("cannot put the new site in place of %1 (%2)").arg(shown(dir), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
#endif
    // In this fallback the target path is briefly missing between the two renames.
    const QString aside = fresh + QStringLiteral("-old");
    if (!QDir().rename(dir, aside)) {
        *why = QStringLiteral("cannot move the earlier site %1 aside").arg(shown(dir));
        return false;
    }
    if (!QDir().rename(fresh, dir)) {
        // If the new site cannot move in, the earlier one is put back so the target is not left
        // missing.
        QDir().rename(aside, dir);
        *why = QStringLiteral("cannot move the new site to %1").arg(shown(dir));
        return false;
    }
    // Moves the earlier site to the work folder's path, so that the work folder's removal takes
    // the earlier site with it.
    return QDir().rename(aside, fresh);
}

// Folders an earlier publish left beside `dir` when it was stopped.
void removeLeftovers(const QFileInfo &dir)
{
    // Runs only while the lock is held, so it cannot remove the work folder of a publish that is
    // still running. It also matches an "-old" folder left by an interrupted fallback. Unmarked
    // folders are never removed.
    const QDir parent = dir.absoluteDir();
    const QStringList names = parent.entryList({workPrefix(dir) + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QString path = parent.filePath(name);
        if (isMarked(path))
            QDir(path).removeRecursively();
    }
}

} // namespace

QString siteFolderRefusal(const QString &dir)
{
    const QFileInfo info(dir);
    // Checked before exists(), so a link is refused even when what it points to is missing.
    if (info.isSymLink())
        return QStringLiteral("%1 is a link, not a folder").arg(shown(dir));
    if (!info.exists())
        return {};
    if (!info.isDir())
        return QStringLiteral("%1 is not a folder").arg(shown(dir));
    if (isMarked(dir))
        return {};
    // Hidden and system entries count, so a folder holding only a dot file is refused.
    if (!QDir(dir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return QStringLiteral("%1 is not empty and holds no earlier publish: it is left as it is").arg(shown(dir));
    return {};
}

SitePublish publishSite(const QString &dirPath, const SiteInfo &site, const QList<TubeOverviewRow> &rows,
                        const std::function<std::optional<TubeHistory>(qsizetype, QString *)> &historyOf,
                        const std::function<void(int, int)> &progress)
{
    SitePublish result;
    auto fail = [&result](SitePublish::Outcome outcome, const QString &message) {
        result.outcome = outcome;
        result.message = message;
        return result;
    };
    // A relative path is taken against the current folder and cleaned; "out/site/" becomes the
    // absolute path ending in "out/site".
    const QString dir = QDir::cleanPath(QDir::current().absoluteFilePath(dirPath));
    const QFileInfo info(dir);
    // An empty name is what cleanPath gives for a filesystem root, which has no parent for the
    // work folder.
    if (info.fileName().isEmpty())
        return fail(SitePublish::Outcome::Refused, QStringLiteral("%1 cannot hold a site").arg(shown(dir)));
    if (const QString refused = siteFolderRefusal(dir); !refused.isEmpty())
        return fail(SitePublish::Outcome::Refused, refused);
    const QDir parent = info.absoluteDir();
    if (!parent.exists() && !QDir().mkpath(parent.absolutePath()))
        return fail(SitePublish::Outcome::Failed, QStringLiteral("cannot make the folder %1").arg(shown(parent.absolutePath())));

    // One publish into a folder at a time.
    QLockFile lock(parent.filePath(workPrefix(info) + QStringLiteral("lock")));
    // Age alone never makes the lock stale, so a long publish keeps it. tryLock(0) fails at once
    // instead of waiting.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return fail(SitePublish::Outcome::Failed,
                    QStringLiteral("another publish into %1 is running").arg(shown(dir)));
    removeLeftovers(info);

    // The work folder is made in the same parent, so the final rename stays within one filesystem.
    QTemporaryDir work(parent.filePath(workPrefix(info) + QStringLiteral("XXXXXX")));
    if (!work.isValid())
        return fail(SitePublish::Outcome::Failed,
                    QStringLiteral("cannot make a folder beside %1 (%2)").arg(shown(dir), work.errorString()));
    const QString fresh = work.path();
    // Readable by a web server, as a folder made the usual way would be.
    QFile::setPermissions(fresh, QFile::permissions(parent.absolutePath()) | QFileDevice::ReadOwner
                                     | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QString why;
    // The mark first: a publish stopped half-way leaves a folder that the
    // next one knows as its own and clears.
    if (!writeFile(QDir(fresh).filePath(QLatin1String(siteMarkName)), QByteArrayLiteral("marvoLEX Manager site\n"), &why)
        || !writeFile(QDir(fresh).filePath(QLatin1String(siteStylesheetName)), siteStylesheet(), &why))
        return fail(SitePublish::Outcome::Failed, why);
    const int total = int(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TubeOverviewRow &r = rows[i];
        // Stops at the first history that cannot be had, with historyOf's reason as the message.
        // result.pages then counts the pages written so far.
        const auto h = historyOf(i, &why);
        if (!h)
            return fail(SitePublish::Outcome::Failed, why);
        if (!writeFile(QDir(fresh).filePath(tubePageFileName(r.client, r.site, r.tube)), siteTubePage(site, r, *h), &why))
            return fail(SitePublish::Outcome::Failed, why);
        ++result.pages;
        if (progress)
            progress(result.pages, total);
    }
    // The index goes last, after every page it links to exists.
    if (!writeFile(QDir(fresh).filePath(QLatin1String(siteIndexName)), siteIndexPage(site, rows), &why))
        return fail(SitePublish::Outcome::Failed, why);
    if (!putInPlace(fresh, dir, info.exists(), &why))
        return fail(SitePublish::Outcome::Failed, why);
    // `work` now names what was there before (or nothing): it goes.
    return result;
}
