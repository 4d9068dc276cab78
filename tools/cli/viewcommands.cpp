/*
 * Implements check, compare and report on one archived survey, plus drawsPages, which looks at the
 * raw command line. compare and report share baselineOf, which takes BASE_ID when given and the
 * tube's stored baseline otherwise, and tells "no baseline" apart from a failure through `failed`.
 * Both then compare the survey with the baseline, using the tube's probe constant, and add the
 * tube's context with withTubeOf. check starts from the survey's own flags and verdict, and
 * replaces both with the tube-wide check when tubeCheckOf gives one.
 */
#include "viewcommands.h"

#include "archivecommands.h"
#include "arguments.h"
#include "clioperator.h"
#include "commands.h"
#include "commandtable.h"
#include "terminal.h"

#include "archive/archive.h"
#include "archive/tubestore.h"
#include "report/report.h"
#include "survey/compare.h"
#include "survey/headertext.h"
#include "survey/quality.h"

#include <QDir>
#include <QRegularExpression>

#include <cstring>

namespace {

// The baseline for survey `id`: BASE_ID when given, otherwise the tube's.
// Nothing when there is none; `baseId` 0 then, with no message when the
// tube simply has no baseline.
std::optional<Survey> baselineOf(CliContext &c, Archive &archive, const Survey &s, qint64 id,
                                 const QString &given, qint64 *baseId, bool *failed)
{
    *failed = false;
    *baseId = 0;
    // An explicit BASE_ID is parsed with idArgument, where 0 means refused; it is used even when
    // it names the survey itself.
    if (!given.isEmpty()) {
        *baseId = idArgument(c.op, given);
        if (!*baseId) {
            *failed = true;
            return std::nullopt;
        }
    } else {
        const auto b = TubeSettingsStore(archive).baselineFor(TubeKey::of(s));
        if (!b) {
            sayArchiveError(c.op, b.error());
            *failed = true;
            return std::nullopt;
        }
        // A tube with no baseline, or one whose baseline is this very survey, gives nothing with
        // `failed` false. compare then says there is no baseline, and report goes on without a
        // comparison.
        if (!*b || **b == id)
            return std::nullopt;
        *baseId = **b;
    }
    // `failed` is set only when the baseline survey itself cannot be read from the archive.
    auto base = archivedSurvey(c, archive, *baseId);
    *failed = !base;
    return base;
}

} // namespace

// Runs on the raw argv before any parsing. An argument equal to "report", or starting with "--pdf"
// (so "--pdf=x.pdf" counts as well), makes it true wherever it stands: "history 7 --pdf out.pdf"
// gives true.
bool drawsPages(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "report") == 0 || std::strncmp(argv[i], "--pdf", 5) == 0)
            return true;
    return false;
}

namespace cmd {

int check(CliContext &c, const QStringList &args)
{
    Archive archive;
    qint64 id = 0;
    const auto s = surveyArgument(c, args[0], archive, &id);
    if (!s)
        return status::badInput;
    QList<QualityFlag> flags = checkSurvey(*s);
    QString text = verdict(*s, flags) + u'\n';
    // Read both ways in its tube: the checksums tell probe, reading and tube apart.
    QStringList notes;
    // When the survey can be checked within its tube, that result replaces the survey's own flags
    // and verdict entirely, and its notes are printed after the flags.
    if (const auto tube = tubeCheckOf(archive, id, *s)) {
        flags = tube->flags;
        notes = tube->notes;
        text = tubeCheckVerdict(*s, *tube) + u'\n';
    }
    for (const QualityFlag &f : flags)
        text += f.text + u'\n';
    for (const QString &note : notes)
        text += note + u'\n';
    terminal::out(text);
    // The exit status is notConnected when faultCount counts at least one fault among the flags
    // printed, and done otherwise.
    return faultCount(flags) ? status::notConnected : status::done;
}

int compare(CliContext &c, const QStringList &args)
{
    Archive archive;
    qint64 id = 0;
    const auto s = surveyArgument(c, args[0], archive, &id);
    if (!s)
        return status::badInput;
    qint64 baseId = 0;
    bool failed = false;
    // args.value(1) is empty when BASE_ID is absent, and baselineOf then falls back to the tube's
    // baseline.
    const auto base = baselineOf(c, archive, *s, id, args.value(1), &baseId, &failed);
    if (failed)
        return status::badInput;
    if (!base) {
        c.op.error(QStringLiteral("Attention: the tube of survey %1 has no baseline: give BASE_ID, or set one").arg(id));
        return status::badInput;
    }
    const auto k = TubeSettingsStore(archive).probeConstant(TubeKey::of(*s));
    if (!k) {
        sayArchiveError(c.op, k.error());
        return status::badInput;
    }
    Comparison cmp = compareSurveys(*s, *base, *k);
    withTubeOf(archive, cmp, id, *s, baseId);
    terminal::out(QStringLiteral("%1 against %2\n").arg(archivedSurveyName(id, *s), archivedSurveyName(baseId, *base))
                  + comparisonTable(cmp));
    return status::done;
}

int report(CliContext &c, const QStringList &args)
{
    Archive archive;
    qint64 id = 0;
    const auto s = surveyArgument(c, args[0], archive, &id);
    if (!s)
        return status::badInput;
    ReportInput in = reportInput(*s);
    qint64 baseId = 0;
    bool failed = false;
    // A missing baseline is no error for the report: the PDF is then made without a comparison,
    // and only a failed lookup stops the command.
    if (const auto base = baselineOf(c, archive, *s, id, {}, &baseId, &failed)) {
        const auto k = TubeSettingsStore(archive).probeConstant(TubeKey::of(*s));
        if (!k) {
            sayArchiveError(c.op, k.error());
            return status::badInput;
        }
        in.comparison = compareSurveys(*s, *base, *k);
        withTubeOf(archive, *in.comparison, id, *s, baseId);
        in.baselineText = archivedSurveyName(baseId, *base);
    } else if (failed) {
        return status::badInput;
    }
    // The output path in args[1] is made absolute and clean before writing, so the printed path is
    // the full one.
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(args[1]));
    QString error;
    if (!writeReportPdf(path, in, &error)) {
        c.op.error(QStringLiteral("Attention: the report %1 could not be written (%2)")
                       .arg(QDir::toNativeSeparators(path), error));
        return status::badInput;
    }
    terminal::out(QDir::toNativeSeparators(path) + u'\n');
    return status::done;
}

} // namespace cmd
