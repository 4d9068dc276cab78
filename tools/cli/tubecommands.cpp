/*
 * Implements the tube, diagnose and history commands on one tube of the archive. Each command
 * opens its own Archive and turns the survey id in args[0] into the tube it belongs to, then reads
 * through TubeStore and TubeSettingsStore. `tube` first turns every KEY=VALUE into a write through
 * writeOf and replays the writes on a copy of the current settings to look for conflicts. Nothing
 * is stored until every argument has passed, and then the writes are stored in one call and the
 * tube's settings lines are printed. `history` prints the table, may also write a CSV and a PDF,
 * and maps the newest survey's level to the exit status through tubeStatus; `diagnose` prints one
 * survey's diagnosis as text or JSON.
 */
#include "tubecommands.h"

#include "archivecommands.h"
#include "arguments.h"
#include "clioperator.h"
#include "commands.h"
#include "commandtable.h"
#include "terminal.h"

#include "archive/archive.h"
#include "archive/summary.h"
#include "archive/tubestore.h"
#include "core/filetarget.h"
#include "report/tubereport.h"
#include "survey/headertext.h"
#include "survey/tube.h"
#include "survey/tubediagnosis.h"

#include <QDir>
#include <QSaveFile>

namespace {

// Resolves `path` against the current directory and removes "." and ".." parts: with /data
// current, "out/../h.csv" gives "/data/h.csv".
QString absolute(const QString &path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// The tube of the survey that `idText` names, from the archive it opens.
std::optional<TubeKey> tubeArgument(CliContext &c, const QString &idText, Archive &archive)
{
    // entryArgument also fills `id`, but only the entry's client, site and tube are kept: the key
    // names the whole tube, not the survey.
    qint64 id = 0;
    const auto e = entryArgument(c, idText, archive, &id);
    if (!e)
        return std::nullopt;
    return TubeKey{e->client, e->site, e->tube};
}

// Each part is trimmed and passed through printable before it is placed, giving for instance
// "ACME, DAM, tube T12".
QString tubeTitle(const TubeKey &t)
{
    return QStringLiteral("%1, %2, tube %3").arg(printable(t.client.trimmed()), printable(t.site.trimmed()),
                                                 printable(t.tube.trimmed()));
}

// An empty result is what valueOrSaid yields for a failed read; callers then return badInput
// without adding a message of their own.
std::optional<TubeHistory> historyOf(CliContext &c, Archive &archive, const TubeKey &tube)
{
    return valueOrSaid(c.op, TubeStore(archive).tubeHistory(tube));
}

// One KEY=VALUE of `tube` as the write it makes; nothing after the message.
std::optional<TubeSettingsStore::TubeWrite> writeOf(CliContext &c, Archive &archive, const TubeKey &tube, const QString &arg)
{
    // eq <= 0 refuses both a missing '=' (index -1) and an empty key such as "=5"; key and value
    // are trimmed on both sides of the first '='.
    const qsizetype eq = arg.indexOf(u'=');
    if (eq <= 0) {
        c.op.error(QStringLiteral("Attention: \"%1\" is not KEY=VALUE").arg(arg));
        return std::nullopt;
    }
    const QString key = arg.left(eq).trimmed();
    const QString value = arg.mid(eq + 1).trimmed();
    // baseline, exclude and include all take a survey id. An empty value clears the baseline (a
    // write with no value), but it is an error for exclude and include.
    const bool baseline = key == QLatin1String(tubekey::baseline);
    if (baseline || key == QLatin1String("exclude") || key == QLatin1String("include")) {
        if (value.isEmpty()) {
            if (baseline)
                return TubeSettingsStore::TubeWrite{key, std::nullopt};
            c.op.error(QStringLiteral("Attention: %1 needs a survey id").arg(key));
            return std::nullopt;
        }
        // idArgument gives 0 for a value it refuses, so 0 counts as failure here and below.
        const qint64 id = idArgument(c.op, value);
        if (!id)
            return std::nullopt;
        TubeKey of;
        TubeSettingsStore settings(archive);
        // The store reports in `of` which tube the survey belongs to; a survey of another tube is
        // refused, so these writes only ever name surveys of `tube`.
        const auto w = baseline ? settings.baselineWrite(id, &of)
                                : settings.exclusionWrite(id, key == QLatin1String("exclude"), &of);
        if (!w) {
            sayArchiveError(c.op, w.error());
            return std::nullopt;
        }
        if (!(of == tube)) {
            c.op.error(QStringLiteral("Attention: survey %1 is of %2, not of this tube").arg(id).arg(tubeTitle(of)));
            return std::nullopt;
        }
        return *w;
    }
    if (key == QLatin1String(tubekey::correct)) {
        // correct=SURVEY_ID:TERMS; correct=SURVEY_ID: clears it.
        const qsizetype colon = value.indexOf(u':');
        // colon <= 0 refuses both a value with no ':' and one with nothing before it.
        // "12:sensitivity,rotation" gives id 12 and the terms "sensitivity,rotation".
        if (colon <= 0) {
            c.op.error(QStringLiteral("Attention: correct needs SURVEY_ID:TERMS (12:sensitivity,rotation), not \"%1\"")
                           .arg(value));
            return std::nullopt;
        }
        const qint64 id = idArgument(c.op, value.left(colon).trimmed());
        if (!id)
            return std::nullopt;
        QString why;
        const auto terms = parseCorrection(value.mid(colon + 1), &why);
        if (!terms) {
            c.op.error(QStringLiteral("Attention: ") + why);
            return std::nullopt;
        }
        TubeKey of;
        const auto w = TubeSettingsStore(archive).correctionWrite(id, *terms, &of);
        if (!w) {
            sayArchiveError(c.op, w.error());
            return std::nullopt;
        }
        if (!(of == tube)) {
            c.op.error(QStringLiteral("Attention: survey %1 is of %2, not of this tube").arg(id).arg(tubeTitle(of)));
            return std::nullopt;
        }
        return *w;
    }
    // Any other key is tried on a scratch TubeSettings: applyTubeSetting both checks the key and
    // checks the value. The stored text is what tubeSettingText gives back for the applied
    // setting, not the raw argument; an empty value becomes a write with no value.
    TubeSettings tried;
    QString why;
    if (!applyTubeSetting(tried, key, value, &why)) {
        c.op.error(QStringLiteral("Attention: ") + why);
        return std::nullopt;
    }
    return TubeSettingsStore::TubeWrite{key, value.isEmpty() ? std::nullopt
                                                             : std::optional<QString>(tubeSettingText(tried, key))};
}

} // namespace

namespace cmd {

// Every argument is turned into a write before anything is stored, so one bad KEY=VALUE leaves the
// archive unchanged. With no KEY=VALUE the command only prints the settings.
int tube(CliContext &c, const QStringList &args)
{
    Archive archive;
    const auto tube = tubeArgument(c, args[0], archive);
    if (!tube)
        return status::badInput;
    QList<TubeSettingsStore::TubeWrite> writes;
    for (const QString &arg : args.mid(1)) {
        const auto w = writeOf(c, archive, *tube, arg);
        if (!w)
            return status::badInput;
        writes << *w;
    }
    if (!writes.isEmpty()) {
        // The settings as they would be: levels that contradict each other are refused.
        auto after = TubeSettingsStore(archive).tubeSettings(*tube);
        if (!after) {
            sayArchiveError(c.op, after.error());
            return status::badInput;
        }
        // Only writes whose key is in tubeValueKeys are replayed on the copy; the rest, such as a
        // baseline id, take no part in the conflict check. Each value was already accepted in
        // writeOf, so the result and `why` are not looked at.
        for (const TubeSettingsStore::TubeWrite &w : writes) {
            QString why;
            if (tubeValueKeys().contains(w.key))
                applyTubeSetting(*after, w.key, w.value.value_or(QString()), &why);
        }
        if (const QString conflict = tubeSettingsConflict(*after); !conflict.isEmpty()) {
            c.op.error(QStringLiteral("Attention: ") + conflict + QStringLiteral("; nothing stored"));
            return status::badInput;
        }
    }
    // All writes go to the store in one setTubeSettings call, after the conflict check has passed
    // for all of them.
    if (!writes.isEmpty()) {
        if (const auto stored = TubeSettingsStore(archive).setTubeSettings(*tube, writes); !stored) {
            c.op.error(QStringLiteral("Attention: the tube settings were not stored: ") + stored.error().sentence);
            return status::badInput;
        }
    }
    // The history is read after the store so that the printed settings lines already show the new
    // values.
    const auto h = historyOf(c, archive, *tube);
    if (!h)
        return status::badInput;
    terminal::out(QStringLiteral("tube: %1 (%2 surveys)\n").arg(tubeTitle(*tube)).arg(h->surveys.size())
                  + tubeSettingsLines(*h).join(u'\n') + u'\n');
    return status::done;
}

// The entry's id picks the survey; diagnoseSurvey is given the tube's whole survey list and its
// settings along with that id. Its refusal reason in `why` becomes the message.
int diagnose(CliContext &c, const QStringList &args)
{
    Archive archive;
    qint64 id = 0;
    const auto e = entryArgument(c, args[0], archive, &id);
    if (!e)
        return status::badInput;
    const TubeKey tube{e->client, e->site, e->tube};
    const auto settings = TubeSettingsStore(archive).tubeSettings(tube);
    if (!settings) {
        sayArchiveError(c.op, settings.error());
        return status::badInput;
    }
    const auto surveys = TubeStore(archive).tubeSurveys(tube);
    if (!surveys) {
        sayArchiveError(c.op, surveys.error());
        return status::badInput;
    }
    QString why;
    const auto d = diagnoseSurvey(*surveys, *settings, id, &why);
    if (!d) {
        c.op.error(QStringLiteral("Attention: ") + why);
        return status::badInput;
    }
    // JSON goes out as raw bytes through outBytes; the text form goes through out.
    if (c.args.json)
        terminal::outBytes(diagnosisJson(*d));
    else
        terminal::out(diagnosisText(*d));
    return status::done;
}

int history(CliContext &c, const QStringList &args)
{
    Archive archive;
    const auto tube = tubeArgument(c, args[0], archive);
    if (!tube)
        return status::badInput;
    const auto h = historyOf(c, archive, *tube);
    if (!h)
        return status::badInput;
    // A CSV asked for on standard output goes there alone, so it can be piped.
    const bool csvToOutput = !c.args.csv.isEmpty() && isStandardOutput(c.args.csv);
    if (!csvToOutput)
        terminal::out(tubeHistoryTable(*h));

    // Either export needs the tube's surveys; a failed read or an empty list ends the command with
    // badInput, and the first survey is handed to both exports.
    if (!c.args.csv.isEmpty() || !c.args.pdf.isEmpty()) {
        const auto surveys = TubeStore(archive).tubeSurveys(*tube);
        if (!surveys || surveys->isEmpty()) {
            c.op.error(QStringLiteral("Attention: ") + (surveys ? QString() : surveys.error().sentence));
            return status::badInput;
        }
        const Survey &any = surveys->first().survey;
        if (csvToOutput) {
            if (!terminal::outBytes(tubeHistoryCsv(*h, any))) {
                c.op.error(QStringLiteral("Attention: the CSV could not be written to standard output"));
                return status::badInput;
            }
        } else if (!c.args.csv.isEmpty()) {
            // A CSV file is written through QSaveFile: the data goes to a temporary file that
            // replaces the target only when commit succeeds, so a failed write leaves any earlier
            // file as it was. The path is printed on success.
            const QString path = absolute(c.args.csv);
            // A device or a named pipe that carries the name is never replaced.
            if (const QString refused = refusedTarget(path); !refused.isEmpty()) {
                c.op.error(QStringLiteral("Attention: cannot write %1: %2").arg(shownPath(path), refused));
                return status::badInput;
            }
            QSaveFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(tubeHistoryCsv(*h, any)) < 0 || !f.commit()) {
                c.op.error(QStringLiteral("Attention: cannot write %1 (%2)")
                               .arg(QDir::toNativeSeparators(path), f.errorString()));
                return status::badInput;
            }
            terminal::out(QDir::toNativeSeparators(path) + u'\n');
        }
        if (!c.args.pdf.isEmpty()) {
            // The PDF is written whenever --pdf is given, whether the CSV went to a file, to
            // standard output or nowhere.
            const QString path = absolute(c.args.pdf);
            QString error;
            if (!writeTubeReportPdf(path, *h, any, &error)) {
                c.op.error(QStringLiteral("Attention: the report %1 could not be written (%2)")
                               .arg(QDir::toNativeSeparators(path), error));
                return status::badInput;
            }
            terminal::out(QDir::toNativeSeparators(path) + u'\n');
        }
    }
    // A tube without a newest survey ends with done; otherwise the exit status is that of the
    // newest survey's level, even after both exports succeeded.
    const TubeSurveyResult *newest = h->newest();
    if (!newest)
        return status::done;
    return tubeStatus(newest->state.level);
}

} // namespace cmd

// Alarm gives tubeAlarm (4) and Alert gives tubeAlert (3). Normal, and any other value that leaves
// the switch, gives done.
int tubeStatus(TubeState::Level level)
{
    switch (level) {
    case TubeState::Alarm:
        return status::tubeAlarm;
    case TubeState::Alert:
        return status::tubeAlert;
    case TubeState::Normal:
        break;
    }
    return status::done;
}
