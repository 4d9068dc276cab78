#include "sitecommands.h"

#include "archivecommands.h"
#include "arguments.h"
#include "clioperator.h"
#include "commands.h"
#include "commandtable.h"
#include "terminal.h"
#include "tubecommands.h"

#include "archive/archive.h"
#include "archive/tubeoverview.h"
#include "core/filetarget.h"
#include "report/sitewriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <csignal>

namespace {

QString absolute(const QString &path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// The overview rows of the archive the command line names; nothing after
// the message.
std::optional<QList<TubeOverviewRow>> overviewRows(CliContext &c, Archive &archive, const QString &filter)
{
    if (!openArchive(c, archive))
        return std::nullopt;
    return valueOrSaid(c.op, tubeOverview(archive, filter, QDate::currentDate()));
}

// The archive's name as the site shows it: the file's name, not where it
// lies on this computer; a server's address (never with a password).
QString archiveName(const Archive &archive)
{
    return Archive::isServerAddress(archive.path()) ? archive.path() : QFileInfo(archive.path()).fileName();
}

// The tests stop a publish half-way: after this many pages the program
// says so and stops itself (SIGSTOP), to be killed. Nobody else sets it.
int stopAfterForTests()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("MARVOLEX_TEST_PUBLISH_STOP_AFTER", &ok);
    return ok ? n : -1;
}

} // namespace

namespace cmd {

int tubes(CliContext &c, const QStringList &args)
{
    Archive archive;
    const auto rows = overviewRows(c, archive, args.value(0));
    if (!rows)
        return status::badInput;
    const QString &csv = c.args.csv;
    // A CSV asked for on standard output goes there alone, so it can be piped.
    if (csv.isEmpty() || !isStandardOutput(csv))
        terminal::out(tubeOverviewTable(*rows));
    if (!csv.isEmpty()) {
        if (isStandardOutput(csv)) {
            if (!terminal::outBytes(tubeOverviewCsv(*rows))) {
                c.op.error(QStringLiteral("Attention: the CSV could not be written to standard output"));
                return status::badInput;
            }
        } else {
            const QString path = absolute(csv);
            if (const QString refused = refusedTarget(path); !refused.isEmpty()) {
                c.op.error(QStringLiteral("Attention: cannot write %1: %2").arg(shownPath(path), refused));
                return status::badInput;
            }
            QSaveFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(tubeOverviewCsv(*rows)) < 0 || !f.commit()) {
                c.op.error(QStringLiteral("Attention: cannot write %1 (%2)")
                               .arg(QDir::toNativeSeparators(path), f.errorString()));
                return status::badInput;
            }
            terminal::out(QDir::toNativeSeparators(path) + u'\n');
        }
    }
    return tubeStatus(worstLevel(*rows));
}

int publish(CliContext &c, const QStringList &args)
{
    const QString dir = absolute(args[0]);
    // Refused before the archive is even read: nothing is written then.
    if (const QString refused = siteFolderRefusal(dir); !refused.isEmpty()) {
        c.op.error(QStringLiteral("Attention: ") + refused);
        return status::badInput;
    }
    Archive archive;
    const auto rows = overviewRows(c, archive, args.value(1));
    if (!rows)
        return status::badInput;
    SiteInfo site;
    site.archiveName = archiveName(archive);
    site.made = QDateTime::currentDateTime();
    site.filter = args.value(1);
    const bool showProgress = !c.args.quiet && terminal::stderrIsTerminal();
    const int stopAfter = stopAfterForTests();
    const SitePublish done = publishSite(
        dir, site, *rows,
        rowHistories(archive, *rows),
        [&](int pages, int total) {
            if (showProgress)
                terminal::err(QStringLiteral("\rpages %1/%2").arg(pages).arg(total));
#ifdef SIGSTOP
            if (pages == stopAfter) {
                terminal::err(QStringLiteral("publish: stopped after %1 pages\n").arg(pages));
                std::raise(SIGSTOP);
            }
#endif
        });
    if (showProgress)
        terminal::err(QStringLiteral("\r\x1b[K"));
    if (done.outcome != SitePublish::Outcome::Done) {
        c.op.error(QStringLiteral("Attention: the site was not published: ") + done.message);
        return status::badInput;
    }
    if (!c.args.quiet)
        terminal::out(QStringLiteral("published %1 into %2\n")
                          .arg(tubesCounted(done.pages))
                          .arg(QDir::toNativeSeparators(dir)));
    terminal::out(QDir::toNativeSeparators(QDir(dir).filePath(QLatin1String(siteIndexName))) + u'\n');
    return status::done;
}

} // namespace cmd
