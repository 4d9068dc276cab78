// A tube's settings and its surveys for the history.
#include "archive.h"
#include "surveyrow.h"
#include "transaction.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Keys that name a survey are built as one of these prefixes followed by the survey's fingerprint
// in lower-case hex. tubeSettings cuts the prefix off by its length to find the survey again.
const QString excludePrefix = QStringLiteral("exclude:");
const QString correctPrefix = QStringLiteral("correct:");

// UTC with milliseconds. setTubeSettings takes this once, so every row of one call gets the same
// changed_utc.
QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// Binds client, site and tube in that order. Each query here that uses it has those three
// placeholders first and in that order.
void bindTube(QSqlQuery &q, const TubeKey &tube)
{
    q.addBindValue(tube.client);
    q.addBindValue(tube.site);
    q.addBindValue(tube.tube);
}

} // namespace

// Outer error: the lookup itself failed. Empty optional: no survey has this fingerprint. Hex that
// decodes to no bytes counts as no survey, and no query is run for it.
ArchiveResult<std::optional<qint64>> Archive::surveyWithFingerprint(const QString &hex)
{
    const QByteArray fp = QByteArray::fromHex(hex.toLatin1());
    if (fp.isEmpty())
        return std::optional<qint64>();
    const auto row = oneRow(QStringLiteral("SELECT id FROM surveys WHERE fingerprint = ?"), {fp});
    if (!row)
        return row.error();
    // oneRow gives an optional row inside the result. When there is no row the answer is nullopt;
    // otherwise column 0 is taken as the id.
    return *row ? std::optional<qint64>((**row)[0].toLongLong()) : std::nullopt;
}

// Only non-NULL rows are read, so a setting written as NULL reads as unset. Returns nullopt when
// the archive is not ready, the query fails or any survey lookup fails.
std::optional<TubeSettings> Archive::tubeSettings(const TubeKey &tube)
{
    if (!ready())
        return std::nullopt;
    QSqlQuery q = prepared(QStringLiteral(
        "SELECT key, value FROM tube_settings WHERE client = ? AND site = ? AND tube = ? AND value IS NOT NULL"));
    bindTube(q, tube);
    if (!run(q))
        return std::nullopt;
    // The rows are copied out and the query finished before the loop, because
    // surveyWithFingerprint runs queries of its own.
    QList<std::pair<QString, QString>> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    q.finish();
    TubeSettings s;
    for (const auto &[key, value] : rows) {
        // A survey that is gone leaves the setting unset; one that cannot
        // be looked for is the failure.
        if (key == QLatin1String(tubekey::baseline)) {
            const auto id = surveyWithFingerprint(value);
            if (!id)
                return std::nullopt;
            // *id may itself be empty, which leaves the baseline unset.
            s.baseline = *id;
        } else if (key.startsWith(excludePrefix)) {
            // Only the value "1" excludes; any other value counts as not excluded.
            if (value == QLatin1String("1")) {
                const auto id = surveyWithFingerprint(key.mid(excludePrefix.size()));
                if (!id)
                    return std::nullopt;
                if (*id)
                    s.excluded.insert(**id);
            }
        } else if (key.startsWith(correctPrefix)) {
            // Terms that do not read count as none asked, as a value that does not read.
            QString why;
            const auto c = parseCorrection(value, &why);
            // A correction is kept only when it parses and asks for terms or for automatic
            // correction.
            if (c && (c->terms || c->automatic)) {
                const auto id = surveyWithFingerprint(key.mid(correctPrefix.size()));
                if (!id)
                    return std::nullopt;
                if (*id)
                    s.corrections.insert(**id, *c);
            }
        } else {
            QString why;
            // The setting is applied to a copy, so s changes only when applyTubeSetting succeeds.
            // Keys it refuses are dropped, and the reason is discarded.
            TubeSettings tried = s;
            if (applyTubeSetting(tried, key, value, &why))
                s = tried;
        }
    }
    return s;
}

// Each write becomes one row keyed by (client, site, tube, key), all inside one write transaction.
// Writing a row with no value stores NULL, which tubeSettings skips, so that clears the setting.
// The function returns false at the first statement that fails, without committing.
bool Archive::setTubeSettings(const TubeKey &tube, const QList<TubeWrite> &writes)
{
    Transaction t(db(), m_dialect);
    if (!begin(t))
        return false;
    QSqlQuery q(db());
    const QString now = nowText();
    for (const TubeWrite &w : writes) {
        // In ON CONFLICT, "excluded" is the row offered for insertion, the same way in SQLite and
        // PostgreSQL. It has nothing to do with survey exclusion.
        q.prepare(QStringLiteral("INSERT INTO tube_settings (client, site, tube, key, value, changed_utc)"
                                 " VALUES (?, ?, ?, ?, ?, ?)"
                                 " ON CONFLICT (client, site, tube, key)"
                                 " DO UPDATE SET value = excluded.value, changed_utc = excluded.changed_utc"));
        bindTube(q, tube);
        q.addBindValue(w.key);
        // A missing value is bound as a typed string NULL.
        q.addBindValue(w.value ? QVariant(*w.value) : QVariant(QMetaType(QMetaType::QString)));
        q.addBindValue(now);
        if (!run(q))
            return false;
    }
    q.finish();
    return commit(t);
}

// Reports the survey's own tube through *tube, which must not be null. The value is the survey's
// fingerprint in lower-case hex, the same text the exclusion and correction keys append. When the
// survey does not exist, the reason is recorded with fail().
std::optional<Archive::TubeWrite> Archive::baselineWrite(qint64 id, TubeKey *tube)
{
    const auto row = oneRow(QStringLiteral("SELECT client, site, tube, fingerprint FROM surveys WHERE id = ?"), {id});
    if (!row)
        return std::nullopt;
    if (!*row) {
        fail(QStringLiteral("there is no survey %1").arg(id));
        return std::nullopt;
    }
    const QVariantList &r = **row;
    *tube = {r[0].toString(), r[1].toString(), r[2].toString()};
    return TubeWrite{QLatin1String(tubekey::baseline), QString::fromLatin1(r[3].toByteArray().toHex())};
}

std::optional<Archive::TubeWrite> Archive::exclusionWrite(qint64 id, bool excluded, TubeKey *tube)
{
    const auto b = baselineWrite(id, tube);
    if (!b)
        return std::nullopt;
    // Key is the exclude prefix plus the hex. The value is "1" to exclude, or no value (NULL) to
    // lift the exclusion.
    return TubeWrite{excludePrefix + *b->value,
                     excluded ? std::optional<QString>(QStringLiteral("1")) : std::nullopt};
}

std::optional<Archive::TubeWrite> Archive::correctionWrite(qint64 id, const CorrectionRequest &terms, TubeKey *tube)
{
    const auto b = baselineWrite(id, tube);
    if (!b)
        return std::nullopt;
    const QString text = correctionText(terms);
    // Empty correction text stores NULL, which removes the correction.
    return TubeWrite{correctPrefix + *b->value, text.isEmpty() ? std::nullopt : std::optional<QString>(text)};
}

// One entry per survey of the tube, in id order. Each holds the survey's columns and the earliest
// download time; reading lines are added later by addTubeLines.
std::optional<QList<TubeSurvey>> Archive::tubeSurveyRows(const TubeKey &tube)
{
    if (!ready())
        return std::nullopt;
    // surveyRowColumns lists the survey columns with the "s." prefix. readSurveyRow reads them
    // from column 1 on, right after the id.
    QSqlQuery q = prepared(QStringLiteral("SELECT s.id, %1, (SELECT min(d.utc) FROM downloads d WHERE d.survey_id = s.id)"
                             " FROM surveys s WHERE s.client = ? AND s.site = ? AND s.tube = ? ORDER BY s.id")
                  .arg(surveyRowColumns(QStringLiteral("s."))));
    bindTube(q, tube);
    if (!run(q))
        return std::nullopt;
    QList<TubeSurvey> surveys;
    while (q.next()) {
        TubeSurvey t;
        t.id = q.value(0).toLongLong();
        readSurveyRow(q, 1, t.survey);
        // The download time follows the id and the surveyRowColumnCount survey columns. If that
        // count were 10, it would be column 11.
        const int firstDownload = 1 + surveyRowColumnCount;
        if (!q.isNull(firstDownload))
            t.firstDownloadedUtc =
                QDateTime::fromString(q.value(firstDownload).toString(), Qt::ISODateWithMs).toUTC();
        surveys << t;
    }
    return surveys;
}

// Lines are appended to the entries in place, matched by id through the hash `at`. The ORDER BY
// gives each survey its lines in line order. Returns false only when the query fails; a survey
// without lines keeps an empty list.
bool Archive::addTubeLines(const TubeKey &tube, QList<TubeSurvey> &surveys)
{
    QHash<qint64, qsizetype> at;
    for (qsizetype i = 0; i < surveys.size(); ++i)
        at.insert(surveys[i].id, i);
    if (surveys.isEmpty())
        return true;
    // All of the tube's lines in one query when many surveys want them, a
    // few surveys' by their ids. The tube's surveys are found first and their
    // lines read by key: a join would have the engine read every line of the
    // archive for each tube.
    QStringList marks;
    // With up to 8 surveys, there is one placeholder per id: 3 surveys give "IN (?,?,?)". With
    // more, marks stays empty and the whole tube is read.
    if (surveys.size() <= 8)
        for (qsizetype i = 0; i < surveys.size(); ++i)
            marks << QStringLiteral("?");
    QSqlQuery q = prepared(
        marks.isEmpty()
            ? QStringLiteral("SELECT r.survey_id, r.line, r.depth, r.raw FROM reading_lines r WHERE r.survey_id IN"
                             " (SELECT id FROM surveys WHERE client = ? AND site = ? AND tube = ?) ORDER BY r.survey_id, r.line")
            : QStringLiteral("SELECT r.survey_id, r.line, r.depth, r.raw FROM reading_lines r"
                             " WHERE r.survey_id IN (%1) ORDER BY r.survey_id, r.line")
                  .arg(marks.join(u',')));
    if (marks.isEmpty())
        bindTube(q, tube);
    else
        for (const TubeSurvey &t : surveys)
            q.addBindValue(t.id);
    if (!run(q))
        return false;
    while (q.next()) {
        const auto i = at.constFind(q.value(0).toLongLong());
        // The tube-wide form also returns lines of surveys not in `surveys`; those rows are
        // skipped here.
        if (i == at.constEnd())
            continue;
        SurveyLine l;
        l.index = q.value(1).toInt();
        l.depth = q.value(2).toDouble();
        // A NULL raw column leaves l.raw as default-constructed.
        if (!q.isNull(3))
            l.raw = q.value(3).toByteArray();
        surveys[*i].survey.lines << l;
    }
    return true;
}

std::optional<QList<TubeSurvey>> Archive::tubeSurveys(const TubeKey &tube)
{
    // Two queries for the whole tube rather than one load() a survey: a
    // tube may hold hundreds of them.
    auto surveys = tubeSurveyRows(tube);
    if (!surveys || !addTubeLines(tube, *surveys))
        return std::nullopt;
    return surveys;
}

// The leading :: calls the free function that builds the history, not this member of the same
// name.
std::optional<TubeHistory> Archive::tubeHistory(const TubeKey &tube)
{
    const auto settings = tubeSettings(tube);
    if (!settings)
        return std::nullopt;
    const auto surveys = tubeSurveys(tube);
    if (!surveys)
        return std::nullopt;
    return ::tubeHistory(*surveys, *settings);
}

// Lines are loaded only for the surveys at the indices tubeNewestNeeds returns. The history is
// built from that subset alone.
std::optional<TubeHistory> Archive::tubeNewestHistory(const TubeKey &tube)
{
    const auto settings = tubeSettings(tube);
    if (!settings)
        return std::nullopt;
    const auto rows = tubeSurveyRows(tube);
    if (!rows)
        return std::nullopt;
    QList<TubeSurvey> needed;
    for (qsizetype i : tubeNewestNeeds(*rows, *settings))
        needed << rows->at(i);
    if (!addTubeLines(tube, needed))
        return std::nullopt;
    return ::tubeHistory(needed, *settings);
}

// Only for tubes whose reduction is Pairs. Nullopt when the entry, the settings or the surveys
// cannot be read.
std::optional<TubeCheck> tubeCheckOf(Archive &archive, qint64 id, const Survey &survey)
{
    const auto e = archive.entry(id);
    if (!e)
        return std::nullopt;
    const TubeKey tube{e->client, e->site, e->tube};
    const auto settings = archive.tubeSettings(tube);
    if (!settings || settings->reduction != Reduction::Pairs)
        return std::nullopt;
    const auto surveys = archive.tubeSurveys(tube);
    if (!surveys)
        return std::nullopt;
    const auto base = tubeBaseline(*surveys, *settings);
    // base->index indexes *surveys. When the baseline is the survey being checked, the check is
    // made with no baseline.
    const Survey *baseline = base && (*surveys)[base->index].id != id ? &(*surveys)[base->index].survey : nullptr;
    return tubeCheck(survey, checkSurvey(survey), baseline);
}

void withTubeOf(Archive &archive, Comparison &comparison, qint64 id, const Survey &survey, qint64 baseId)
{
    // The tube comes from the survey itself, not from the archive entry. Nothing is added when the
    // history cannot be read or has another baseline than baseId.
    const auto h = archive.tubeHistory(TubeKey::of(survey));
    if (h && h->baselineId == baseId)
        withTubeHistory(comparison, *h, id);
}

// Empty unless the tube has a baseline and a level set, and the survey is in the history, not
// excluded and shares depths with the baseline.
QString tubeVerdict(Archive &archive, qint64 id)
{
    const auto e = archive.entry(id);
    if (!e)
        return {};
    const TubeKey tube{e->client, e->site, e->tube};
    const auto settings = archive.tubeSettings(tube);
    if (!settings || !settings->baseline || !settings->hasLevel())
        return {};
    const auto h = archive.tubeHistory(tube);
    const TubeSurveyResult *r = h ? h->find(id) : nullptr;
    if (!r || r->excluded || r->noDepthInCommon)
        return {};
    return QStringLiteral("tube %1: %2").arg(e->tube.trimmed(), r->state.text);
}
