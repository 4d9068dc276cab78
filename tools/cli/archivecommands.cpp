/*
 * Implements the command-line archive commands, which list, show, export, import and delete
 * surveys, along with the helpers other commands share for naming the archive, opening it and
 * reading a survey id. Each command opens its own Archive on the stack through openArchive and
 * reaches surveys through a temporary SurveyStore built on that open archive. Each failure is said
 * once, as a line through the CliOperator. The helpers then return 0, false or an empty optional,
 * so callers only pass the failure up as a status code. surveyArgument and entryArgument read the
 * id before opening the archive, so a bad id never opens one.
 */
#include "archivecommands.h"

#include "arguments.h"
#include "clioperator.h"
#include "commands.h"
#include "commandtable.h"
#include "statealert.h"
#include "terminal.h"

#include "archive/archive.h"
#include "archive/exportsurvey.h"
#include "archive/importfiles.h"
#include "archive/summary.h"
#include "archive/surveystore.h"
#include "core/filetarget.h"
#include "survey/csv.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>


namespace {

QString shown(const QString &path)
{
    return shownPath(path);
}

// Resolves against the working directory and folds "." and "..". For example, "out/../s" run from
// /work gives /work/s, while an absolute path is only cleaned.
QString absolute(const QString &path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

} // namespace

QString archivePath(const CliContext &c)
{
    // A server address passes through untouched, because making it absolute would turn it into a
    // local file path.
    if (Archive::isServerAddress(c.args.archive))
        return c.args.archive;
    return c.args.archive.isEmpty() ? Archive::defaultPath() : absolute(c.args.archive);
}

qint64 idArgument(CliOperator &op, const QString &text)
{
    // At most 18 digits, so toLongLong cannot overflow qint64. Signs, inner blanks and letters
    // fail the match, while outer blanks are trimmed first.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    // A failed match gives 0, and so do "0" and "000", so all of them reach the one message below.
    // For example, " 42 " gives 42 and "4x" gives 0.
    const qint64 id = digits.match(text.trimmed()).hasMatch() ? text.trimmed().toLongLong() : 0;
    if (id <= 0)
        op.error(QStringLiteral("Attention: \"%1\" is not a survey id (the number \"surveys\" shows)").arg(text));
    return id;
}

void sayArchiveError(CliOperator &op, const ArchiveError &error)
{
    op.error(QStringLiteral("Attention: ") + error.sentence);
}

std::optional<Survey> archivedSurvey(CliContext &c, Archive &archive, qint64 id)
{
    // valueOrSaid says a failed load, such as an unknown id, and turns it into an empty optional.
    return valueOrSaid(c.op, SurveyStore(archive).load(id));
}

std::optional<ArchiveEntry> archivedEntry(CliContext &c, Archive &archive, qint64 id)
{
    return valueOrSaid(c.op, SurveyStore(archive).entry(id));
}

namespace {
// The id read, then the archive opened; false after the message.
bool idAndArchive(CliContext &c, const QString &idText, Archive &archive, qint64 *id)
{
    *id = idArgument(c.op, idText);
    // Short-circuits: a zero id has already been reported, so the archive is not opened.
    return *id && openArchive(c, archive);
}
} // namespace

std::optional<Survey> surveyArgument(CliContext &c, const QString &idText, Archive &archive, qint64 *id)
{
    if (!idAndArchive(c, idText, archive, id))
        return std::nullopt;
    return archivedSurvey(c, archive, *id);
}

std::optional<ArchiveEntry> entryArgument(CliContext &c, const QString &idText, Archive &archive, qint64 *id)
{
    if (!idAndArchive(c, idText, archive, id))
        return std::nullopt;
    return archivedEntry(c, archive, *id);
}

bool openArchive(CliContext &c, Archive &archive)
{
    // On failure the result's error carries the sentence that sayArchiveError prints.
    const auto opened = archive.open(archivePath(c));
    if (opened)
        return true;
    sayArchiveError(c.op, opened.error());
    return false;
}

namespace cmd {

int surveys(CliContext &c, const QStringList &args)
{
    Archive archive;
    if (!openArchive(c, archive))
        return status::badInput;
    // args.value(0) is an empty string when no operand was given, so the filter is optional.
    const auto entries = SurveyStore(archive).list(args.value(0));
    if (!entries) {
        sayArchiveError(c.op, entries.error());
        return status::badInput;
    }
    QString text;
    // The list is built whole and written in one call to terminal::out.
    for (const ArchiveEntry &e : *entries)
        text += surveyListLine(e) + u'\n';
    terminal::out(text);
    return status::done;
}

int survey(CliContext &c, const QStringList &args)
{
    Archive archive;
    qint64 id = 0;
    const auto s = surveyArgument(c, args[0], archive, &id);
    // The entry is looked up only once the survey has loaded, so a bad id produces one message
    // rather than two. Both the survey and the entry are needed for the summary.
    const auto e = s ? archivedEntry(c, archive, id) : std::nullopt;
    if (!e)
        return status::badInput;
    terminal::out(surveySummary(*s, *e) + u'\n');
    return status::done;
}

int exportSurvey(CliContext &c, const QStringList &args)
{
    const bool csv = !c.args.csv.isEmpty();
    // Exactly one form must be given: with --csv there is one operand, and without it there are
    // two. For example, "export 7 out --csv a.csv" has csv true and two operands, so it is
    // refused.
    if (csv == (args.size() == 2)) {
        c.op.error(QStringLiteral("Attention: export takes ID FOLDER, or ID --csv FILE"));
        return status::badInput;
    }
    Archive archive;
    qint64 id = 0;
    const auto s = surveyArgument(c, args[0], archive, &id);
    if (!s)
        return status::badInput;
    QString error;
    if (csv && isStandardOutput(c.args.csv)) {
        // "-" or /dev/stdout: the CSV goes down standard output, which may be
        // a pipe or a terminal; no file is made or replaced.
        // The rows end in CR LF already: no translation of LF on the way out.
        if (!terminal::outBytes(surveyCsv(*s))) {
            c.op.error(QStringLiteral("Attention: the CSV could not be written to standard output"));
            return status::badInput;
        }
        return status::done;
    }
    if (csv) {
        const QString path = absolute(c.args.csv);
        if (!writeSurveyCsv(*s, path, &error)) {
            c.op.error(QStringLiteral("Attention: cannot write %1").arg(error));
            return status::badInput;
        }
        // The written path is the command's only output line.
        terminal::out(shown(path) + u'\n');
        return status::done;
    }
    const QString folder = absolute(args[1]);
    // mkpath also returns true when the folder already exists, so exporting into an existing
    // folder works.
    if (!QDir().mkpath(folder)) {
        c.op.error(QStringLiteral("Attention: the folder %1 cannot be created").arg(shown(folder)));
        return status::badInput;
    }
    const auto written = writeExportFiles(*s, folder);
    if (!written) {
        c.op.error(QStringLiteral("Attention: cannot write %1").arg(written.error().sentence));
        return status::badInput;
    }
    QString text;
    // One line per file that writeExportFiles reports as written.
    for (const QString &f : *written)
        text += shown(f) + u'\n';
    terminal::out(text);
    return status::done;
}

int importFiles(CliContext &c, const QStringList &args)
{
    Archive archive;
    if (!openArchive(c, archive))
        return status::badInput;
    QStringList problems;
    // findExportSets puts what it cannot use into problems, and each of those counts as skipped.
    const QStringList sets = findExportSets(args, &problems);
    for (const QString &p : problems)
        c.op.error(QStringLiteral("marvolex-cli: skipped %1").arg(p));
    int skipped = int(problems.size());
    int stored = 0;
    int kept = 0;
    QSet<QString> done; // a header file given with its table is one survey
    QList<TubeKey> tubes; // of the surveys stored, for the state-change command
    for (const QString &set : sets) {
        // Ctrl-C or SIGTERM: stop after the survey being stored, with what
        // was done so far.
        if (terminal::interrupted())
            break;
        const auto s = readExportFiles(set);
        if (!s) {
            c.op.error(QStringLiteral("marvolex-cli: skipped %1").arg(s.error().sentence));
            ++skipped;
            continue;
        }
        // Sets are keyed by the survey's first file. A later set that reads back to the same first
        // file is passed over silently and counted nowhere.
        if (done.contains(s->files.first()))
            continue;
        done.insert(s->files.first());
        const auto result = SurveyStore(archive).store(*s);
        if (!result) {
            c.op.error(QStringLiteral("Attention: the survey was not archived: %1").arg(result.error().sentence));
            ++skipped;
            continue;
        }
        (result->alreadyKept ? kept : stored) += 1;
        // Each tube is listed once, however many of its surveys were imported.
        if (const TubeKey t = TubeKey::of(*s); !tubes.contains(t))
            tubes << t;
        terminal::out(QStringLiteral("%1 %2%3\n")
                          .arg(result->id)
                          .arg(shown(s->files.first()))
                          .arg(result->alreadyKept ? QStringLiteral(" (already in the archive)") : QString()));
        // Flushes C standard output after each survey's line, so a reader at the other end of a
        // pipe sees each line as it is written.
        std::fflush(stdout);
    }
    const QString counts = QStringLiteral("%1 surveys imported, %2 already in the archive, %3 skipped")
                               .arg(stored)
                               .arg(kept)
                               .arg(skipped);
    // State changes are alerted even after an interruption, for the tubes handled so far.
    alertStateChanges(c, archive, tubes);
    if (terminal::interrupted()) {
        // Said even with --quiet: the operator must know where it stopped.
        c.op.error(QStringLiteral("marvolex-cli: import interrupted: ") + counts);
        return status::interrupted;
    }
    c.op.inform(QStringLiteral("marvolex-cli: ") + counts);
    // Any skipped set, including problems found before reading, makes the status badInput even
    // when other surveys were imported.
    return skipped ? status::badInput : status::done;
}

int deleteSurvey(CliContext &c, const QStringList &args)
{
    Archive archive;
    qint64 id = 0;
    const auto e = entryArgument(c, args[0], archive, &id);
    if (!e)
        return status::badInput;
    terminal::out(surveyListLine(*e) + u'\n');
    // Blanks are folded, then letters upper-cased. For example, client "a", an empty site and tube
    // "t3" give "a  t3", then "a t3", then "A T3".
    const QString what = QStringLiteral("%1 %2 %3").arg(e->client, e->site, e->tube).simplified().toUpper();
    // Answered by --yes, by the terminal, or as a refusal when there is no terminal. A refusal
    // returns cancelled and nothing is removed.
    if (!c.op.confirm(QStringLiteral("ATTENTION: THE SURVEY %1 (%2) WILL BE DELETED FROM THE ARCHIVE, "
                                     "WOULD YOU LIKE TO CONTINUE ?")
                          .arg(what)
                          .arg(id)))
        return status::cancelled;
    if (const auto removed = SurveyStore(archive).remove(id); !removed) {
        c.op.error(QStringLiteral("Attention: the survey was not deleted: ") + removed.error().sentence);
        return status::badInput;
    }
    return status::done;
}

} // namespace cmd
