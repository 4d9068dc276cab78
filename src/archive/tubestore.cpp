// A tube's surveys for its history, and what the history says about one
// survey.
#include "tubestore.h"

#include "archive.h"
#include "surveyrow.h"
#include "surveystore.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

namespace {

void bindTube(QSqlQuery &q, const TubeKey &tube)
{
    q.addBindValue(tube.client);
    q.addBindValue(tube.site);
    q.addBindValue(tube.tube);
}

} // namespace

ArchiveResult<QList<TubeSurvey>> TubeStore::tubeSurveyRows(const TubeKey &tube)
{
    Archive &a = m_archive;
    if (!a.ready())
        return a.lastError();
    // The subquery gives each survey's earliest download time. The layout is the id at 0, then the
    // survey columns from 1, then that time.
    QSqlQuery q = a.prepared(QStringLiteral("SELECT s.id, %1, (SELECT min(d.utc) FROM downloads d WHERE d.survey_id = s.id)"
                             " FROM surveys s WHERE s.client = ? AND s.site = ? AND s.tube = ? ORDER BY s.id")
                  .arg(surveyRowColumns(QStringLiteral("s."))));
    bindTube(q, tube);
    if (!a.run(q))
        return a.lastError();
    QList<TubeSurvey> surveys;
    while (q.next()) {
        TubeSurvey t;
        t.id = q.value(0).toLongLong();
        readSurveyRow(q, 1, t.survey);
        const int firstDownload = 1 + surveyRowColumnCount;
        // min over no downloads is NULL, so a survey never downloaded gets no first-download time.
        if (!q.isNull(firstDownload))
            t.firstDownloadedUtc =
                QDateTime::fromString(q.value(firstDownload).toString(), Qt::ISODateWithMs).toUTC();
        surveys << t;
    }
    return surveys;
}

ArchiveResult<void> TubeStore::addTubeLines(const TubeKey &tube, QList<TubeSurvey> &surveys)
{
    Archive &a = m_archive;
    // `at` maps each survey id to its index, so every line read lands in its own survey.
    QHash<qint64, qsizetype> at;
    for (qsizetype i = 0; i < surveys.size(); ++i)
        at.insert(surveys[i].id, i);
    if (surveys.isEmpty())
        return {};
    if (!a.ready())
        return a.lastError();
    // All of the tube's lines in one query when many surveys want them, a
    // few surveys' by their ids. The tube's surveys are found first and their
    // lines read by key: a join would have the engine read every line of the
    // archive for each tube.
    QStringList marks;
    // Eight surveys or fewer get one placeholder each, so three surveys give "IN (?,?,?)". With
    // more, `marks` stays empty and the query reads all of the tube's lines.
    if (surveys.size() <= 8)
        for (qsizetype i = 0; i < surveys.size(); ++i)
            marks << QStringLiteral("?");
    QSqlQuery q = a.prepared(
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
    if (!a.run(q))
        return a.lastError();
    while (q.next()) {
        // The whole-tube query also returns lines of surveys not in `surveys`, for example when
        // tubeNewestHistory passes only some of them, and those lines are skipped.
        const auto i = at.constFind(q.value(0).toLongLong());
        if (i == at.constEnd())
            continue;
        SurveyLine l;
        l.index = q.value(1).toInt();
        l.depth = q.value(2).toDouble();
        if (!q.isNull(3))
            l.raw = q.value(3).toByteArray();
        // ORDER BY r.line means each survey's lines are appended in line order.
        surveys[*i].survey.lines << l;
    }
    return {};
}

ArchiveResult<QList<TubeSurvey>> TubeStore::tubeSurveys(const TubeKey &tube)
{
    // Two queries for the whole tube rather than one load() a survey: a
    // tube may hold hundreds of them.
    auto surveys = tubeSurveyRows(tube);
    if (!surveys)
        return surveys.error();
    if (const auto lines = addTubeLines(tube, *surveys); !lines)
        return lines.error();
    return surveys;
}

ArchiveResult<TubeHistory> TubeStore::tubeHistory(const TubeKey &tube)
{
    const auto settings = TubeSettingsStore(m_archive).tubeSettings(tube);
    if (!settings)
        return settings.error();
    const auto surveys = tubeSurveys(tube);
    if (!surveys)
        return surveys.error();
    // The leading :: calls the free function that builds the history, not this member.
    return ::tubeHistory(*surveys, *settings);
}

ArchiveResult<TubeHistory> TubeStore::tubeNewestHistory(const TubeKey &tube)
{
    const auto settings = TubeSettingsStore(m_archive).tubeSettings(tube);
    if (!settings)
        return settings.error();
    const auto rows = tubeSurveyRows(tube);
    if (!rows)
        return rows.error();
    QList<TubeSurvey> needed;
    // Only the rows tubeNewestNeeds picks by index get their lines read, and the history is built
    // from that subset alone.
    for (qsizetype i : tubeNewestNeeds(*rows, *settings))
        needed << rows->at(i);
    if (const auto lines = addTubeLines(tube, needed); !lines)
        return lines.error();
    return ::tubeHistory(needed, *settings);
}

// Every failure gives nothing rather than an error, and a tube whose reduction is not Pairs gets
// no check.
std::optional<TubeCheck> tubeCheckOf(Archive &archive, qint64 id, const Survey &survey)
{
    const auto e = SurveyStore(archive).entry(id);
    if (!e)
        return std::nullopt;
    const TubeKey tube{e->client, e->site, e->tube};
    const auto settings = TubeSettingsStore(archive).tubeSettings(tube);
    if (!settings || settings->reduction != Reduction::Pairs)
        return std::nullopt;
    const auto surveys = TubeStore(archive).tubeSurveys(tube);
    if (!surveys)
        return std::nullopt;
    const auto base = tubeBaseline(*surveys, *settings);
    // When the baseline is the survey being checked, no baseline is passed.
    const Survey *baseline = base && (*surveys)[base->index].id != id ? &(*surveys)[base->index].survey : nullptr;
    return tubeCheck(survey, checkSurvey(survey), baseline);
}

void withTubeOf(Archive &archive, Comparison &comparison, qint64 id, const Survey &survey, qint64 baseId)
{
    const auto h = TubeStore(archive).tubeHistory(TubeKey::of(survey));
    // The comparison gains the tube history only when that history's baseline is `baseId`. A
    // failed read leaves the comparison untouched.
    if (h && h->baselineId == baseId)
        withTubeHistory(comparison, *h, id);
}

QString tubeVerdict(Archive &archive, qint64 id)
{
    const auto e = SurveyStore(archive).entry(id);
    if (!e)
        return {};
    const TubeKey tube{e->client, e->site, e->tube};
    const auto settings = TubeSettingsStore(archive).tubeSettings(tube);
    // Without a baseline and a level there is no verdict, and the result is an empty string.
    if (!settings || !settings->baseline || !settings->hasLevel())
        return {};
    const auto h = TubeStore(archive).tubeHistory(tube);
    const TubeSurveyResult *r = h ? h->find(id) : nullptr;
    // An excluded survey, or one with no depth in common, gets an empty string.
    if (!r || r->excluded || r->noDepthInCommon)
        return {};
    // The tube number is trimmed here because TubeKey keeps trailing blanks.
    return QStringLiteral("tube %1: %2").arg(e->tube.trimmed(), r->state.text);
}
