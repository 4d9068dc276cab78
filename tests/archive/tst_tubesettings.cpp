// A tube's settings in the archive: the upgrade of a version-1 file (every
// survey kept, its baseline and K carried over), settings written and read
// back, exclusions, values that do not read, and the history from the file.

#include "archiveresults.h"
#include "surveymaker.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"
#include "archive/tubestore.h"
#include "archive/archiveschema.h"
#include "archive/summary.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

const TubeKey tubeA{QStringLiteral("ACME SP "), QStringLiteral("NORTHDAM"), QStringLiteral("I-07")};
const TubeKey tubeB{QStringLiteral("ACME SP "), QStringLiteral("NORTHDAM"), QStringLiteral("I-08")};

// Runs statements on the file directly, outside the Archive class.
void rawExec(const QString &path, const QStringList &statements)
{
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        d.setDatabaseName(path);
        QVERIFY(d.open());
        QSqlQuery q(d);
        for (const QString &s : statements)
            QVERIFY2(q.exec(s), qPrintable(s + u' ' + q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

QString fingerprintHex(Archive &a, qint64 id)
{
    QSqlQuery q(QSqlDatabase::database(a.connectionName()));
    q.prepare(QStringLiteral("SELECT fingerprint FROM surveys WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return {};
    return QString::fromLatin1(q.value(0).toByteArray().toHex());
}

} // namespace

class TubeSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void upgradeFromVersion1KeepsEverySurvey();
    void settingsWrittenAndReadBack();
    void exclusionFollowsTheSurvey();
    void historyFromTheArchive();
    void verdictAfterADownload();
    void failedReadIsAnErrorNotUnset_data();
    void failedReadIsAnErrorNotUnset();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("surveys.sqlite")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TubeSettingsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// A version-1 archive: the surveys and the tubes table with a baseline and
// K, as the program before wrote them (the version-1 tables are unchanged,
// so a file of today without the new table and marked version 1 is one).
void TubeSettingsTest::upgradeFromVersion1KeepsEverySurvey()
{
    QList<Survey> surveys;
    QList<qint64> ids;
    QStringList hex;
    {
        Archive a;
        ARCHIVE_VERIFY(a.open(path()));
        surveys << makeSurvey({.seed = 1}) << makeSurvey({.date = "140524", .seed = 2})
                << makeSurvey({.tube = "I-08", .seed = 3}) << makeSurvey({.tube = "I-09", .seed = 4});
        for (const Survey &s : surveys) {
            ids << SurveyStore(a).store(s)->id;
            hex << fingerprintHex(a, ids.last());
        }
    }
    rawExec(path(), {QStringLiteral("DROP TABLE tube_settings"),
                     QStringLiteral("INSERT INTO tubes VALUES ('ACME SP ', 'NORTHDAM', 'I-07', %1, 0.25)").arg(ids[1]),
                     QStringLiteral("INSERT INTO tubes VALUES ('ACME SP ', 'NORTHDAM', 'I-08', NULL, 1250)"),
                     QStringLiteral("INSERT INTO tubes VALUES ('ACME SP ', 'NORTHDAM', 'I-09', %1, NULL)").arg(ids[3]),
                     QStringLiteral("PRAGMA user_version = 1")});

    Archive a;
    ARCHIVE_VERIFY(a.open(path()));
    QCOMPARE(SurveyStore(a).count().value_or(-1), 4);
    for (int i = 0; i < surveys.size(); ++i) {
        const auto back = SurveyStore(a).load(ids[i]);
        QVERIFY(back);
        QCOMPARE(back->readingsTableBytes(), surveys[i].readingsTableBytes());
        QCOMPARE(back->surveyHeaderBytes(), surveys[i].surveyHeaderBytes());
    }
    QCOMPARE(TubeSettingsStore(a).baselineFor(tubeA).value(), ids[1]);
    QCOMPARE(TubeSettingsStore(a).probeConstant(tubeA).value(), 0.25);
    QCOMPARE(TubeSettingsStore(a).baselineFor(tubeB).value(), std::nullopt);
    QCOMPARE(TubeSettingsStore(a).probeConstant(tubeB).value(), 1250.0);
    const TubeKey tubeC{tubeA.client, tubeA.site, QStringLiteral("I-09")};
    QCOMPARE(TubeSettingsStore(a).baselineFor(tubeC).value(), ids[3]);
    QCOMPARE(TubeSettingsStore(a).probeConstant(tubeC).value(), std::nullopt);

    QSqlQuery q(QSqlDatabase::database(a.connectionName()));
    QVERIFY(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
    QCOMPARE(q.value(0).toInt(), archiveVersion);
    QVERIFY(q.exec(QStringLiteral("SELECT tube, key, value, changed_utc FROM tube_settings ORDER BY tube, key")));
    QStringList rows;
    static const QRegularExpression utc(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
    while (q.next()) {
        rows << q.value(0).toString() + u' ' + q.value(1).toString() + u' ' + q.value(2).toString();
        QVERIFY2(utc.match(q.value(3).toString()).hasMatch(), qPrintable(q.value(3).toString()));
    }
    QCOMPARE(rows, (QStringList{QStringLiteral("I-07 baseline ") + hex[1], QStringLiteral("I-07 k 0.25"),
                                QStringLiteral("I-08 k 1250"), QStringLiteral("I-09 baseline ") + hex[3]}));
    QCOMPARE(hex[1], hex[1].toLower());
    // The list still marks the baseline.
    const auto list = SurveyStore(a).list({});
    ARCHIVE_VERIFY(list);
    QStringList flagged;
    for (const ArchiveEntry &e : *list)
        if (surveyListCells(e).value(12).contains(QStringLiteral("baseline")))
            flagged << surveyListCells(e).value(0);
    QCOMPARE(flagged, (QStringList{QString::number(ids[1]), QString::number(ids[3])}));
}

void TubeSettingsTest::settingsWrittenAndReadBack()
{
    Archive a;
    ARCHIVE_VERIFY(a.open(path()));
    const qint64 first = SurveyStore(a).store(makeSurvey({.seed = 1}))->id;
    QCOMPARE(TubeSettingsStore(a).tubeSettings(tubeA).value(), TubeSettings{});

    ARCHIVE_VERIFY(TubeSettingsStore(a).setTubeSettings(tubeA, {{QStringLiteral("k"), QStringLiteral("25000")},
                                                                {QStringLiteral("reduction"), QStringLiteral("pairs")},
                                                                {QStringLiteral("fixed-end"), QStringLiteral("top")},
                                                                {QStringLiteral("azimuth"), QStringLiteral("45")},
                                                                {QStringLiteral("stable"), QStringLiteral("45.0-50.0")},
                                                                {QStringLiteral("alert"), QStringLiteral("10")},
                                                                {QStringLiteral("alarm"), QStringLiteral("20")},
                                                                {QStringLiteral("rate-alert"), QStringLiteral("0.5")},
                                                                {QStringLiteral("rate-alarm"), QStringLiteral("1.5")}}));
    TubeKey tube;
    const auto base = TubeSettingsStore(a).baselineWrite(first, &tube);
    QVERIFY(base);
    QCOMPARE(tube, tubeA);
    QVERIFY(TubeSettingsStore(a).setTubeSettings(tube, {*base}));

    TubeSettings expected;
    expected.baseline = first;
    expected.probeConstant = 25000;
    expected.reduction = Reduction::Pairs;
    expected.fixedEnd = FixedEnd::Top;
    expected.azimuth = 45;
    expected.stable = DepthRange{45, 50};
    expected.alert = 10;
    expected.alarm = 20;
    expected.rateAlert = 0.5;
    expected.rateAlarm = 1.5;
    QCOMPARE(TubeSettingsStore(a).tubeSettings(tubeA).value(), expected);
    QCOMPARE(TubeSettingsStore(a).probeConstant(tubeA).value(), 25000.0);
    QCOMPARE(TubeSettingsStore(a).baselineFor(tubeA).value(), first);
    QCOMPARE(TubeSettingsStore(a).tubeSettings(tubeB).value(), TubeSettings{}); // the other tube has none

    // Clearing leaves a NULL value; the rest stays.
    QVERIFY(TubeSettingsStore(a).setTubeSettings(tubeA, {{QStringLiteral("alert"), std::nullopt}, {QStringLiteral("k"), std::nullopt}}));
    expected.alert.reset();
    expected.probeConstant.reset();
    QCOMPARE(TubeSettingsStore(a).tubeSettings(tubeA).value(), expected);
    QCOMPARE(TubeSettingsStore(a).probeConstant(tubeA).value(), std::nullopt);

    // A value another program stored that does not read counts as not set.
    rawExec(path(), {QStringLiteral("UPDATE tube_settings SET value = 'soon' WHERE key = 'alarm'"),
                     QStringLiteral("UPDATE tube_settings SET value = 'deadbeef' WHERE key = 'baseline'")});
    expected.alarm.reset();
    expected.baseline.reset();
    QCOMPARE(TubeSettingsStore(a).tubeSettings(tubeA).value(), expected);
    QCOMPARE(TubeSettingsStore(a).baselineFor(tubeA).value(), std::nullopt);

    const auto noSuchSurvey = TubeSettingsStore(a).baselineWrite(9999, &tube);
    QVERIFY(!noSuchSurvey);
    QVERIFY(noSuchSurvey.error().sentence.contains(QStringLiteral("9999")));
}

// An exclusion names the survey by its fingerprint: it goes with the survey
// and comes back with it.
void TubeSettingsTest::exclusionFollowsTheSurvey()
{
    Archive a;
    ARCHIVE_VERIFY(a.open(path()));
    const Survey bad = makeSurvey({.seed = 2});
    const qint64 first = SurveyStore(a).store(makeSurvey({.seed = 1}))->id;
    qint64 second = SurveyStore(a).store(bad)->id;
    TubeKey tube;
    QVERIFY(TubeSettingsStore(a).setTubeSettings(tubeA, {*TubeSettingsStore(a).exclusionWrite(second, true, &tube)}));
    QCOMPARE(TubeSettingsStore(a).tubeSettings(tubeA)->excluded, QSet<qint64>{second});
    QVERIFY(TubeSettingsStore(a).setTubeSettings(tubeA, {*TubeSettingsStore(a).exclusionWrite(second, false, &tube)}));
    QVERIFY(TubeSettingsStore(a).tubeSettings(tubeA)->excluded.isEmpty());
    QVERIFY(TubeSettingsStore(a).setTubeSettings(tubeA, {*TubeSettingsStore(a).exclusionWrite(second, true, &tube)}));
    QVERIFY(SurveyStore(a).remove(second));
    QVERIFY(TubeSettingsStore(a).tubeSettings(tubeA)->excluded.isEmpty());
    second = SurveyStore(a).store(bad)->id;
    QCOMPARE(TubeSettingsStore(a).tubeSettings(tubeA)->excluded, QSet<qint64>{second});
    QVERIFY(!TubeSettingsStore(a).tubeSettings(tubeA)->excluded.contains(first));
}

void TubeSettingsTest::historyFromTheArchive()
{
    Archive a;
    ARCHIVE_VERIFY(a.open(path()));
    const qint64 later = SurveyStore(a).store(makeSurvey({.date = "200524", .seed = 1}))->id;
    const qint64 earlier = SurveyStore(a).store(makeSurvey({.date = "100524", .seed = 2}))->id;
    const qint64 noDate = SurveyStore(a).store(makeSurvey({.date = "DDMMYY", .seed = 3}))->id;
    SurveyStore(a).store(makeSurvey({.tube = "I-08", .seed = 4}));
    const auto surveys = TubeStore(a).tubeSurveys(tubeA);
    QVERIFY(surveys);
    QCOMPARE(surveys->size(), 3);
    for (const TubeSurvey &t : *surveys) {
        QCOMPARE(t.survey.readingsTableBytes(), SurveyStore(a).load(t.id)->readingsTableBytes());
        QCOMPARE(t.firstDownloadedUtc, QDateTime(QDate(2026, 12, 1), QTime(9, 30, 0), Qt::UTC));
    }
    const auto h = TubeStore(a).tubeHistory(tubeA);
    QVERIFY(h);
    QCOMPARE(h->surveys.size(), 3);
    QCOMPARE(h->surveys[0].id, earlier);
    QCOMPARE(h->surveys[1].id, later);
    QCOMPARE(h->surveys[2].id, noDate); // placed by its download, December 2026
    QVERIFY(h->surveys[2].timeNotReal);
    QCOMPARE(h->baselineId.value(), earlier);
    QVERIFY(h->surveys[0].baseline);
    QCOMPARE(h->surveys[1].depths.size(), 51);
}

// The line after a download names the tube's state only when the tube has
// a baseline set and a level.
void TubeSettingsTest::verdictAfterADownload()
{
    Archive a;
    ARCHIVE_VERIFY(a.open(path()));
    const qint64 first = SurveyStore(a).store(makeSurvey({.date = "100524", .seed = 1}))->id;
    const qint64 second = SurveyStore(a).store(makeSurvey({.date = "200524", .seed = 2}))->id;
    QCOMPARE(tubeVerdict(a, second), QString());
    QVERIFY(TubeSettingsStore(a).setTubeSettings(tubeA, {{QStringLiteral("alert"), QStringLiteral("1")}}));
    QCOMPARE(tubeVerdict(a, second), QString()); // no baseline set
    QVERIFY(TubeSettingsStore(a).setBaseline(first));
    const auto h = TubeStore(a).tubeHistory(tubeA);
    const TubeSurveyResult *r = h->find(second);
    QVERIFY(r->state.level == TubeState::Alert);
    QCOMPARE(tubeVerdict(a, second), QStringLiteral("tube I-07: ") + r->state.text);
    QVERIFY(tubeVerdict(a, second).startsWith(QStringLiteral("tube I-07: ALERT: ")));
    QCOMPARE(tubeVerdict(a, first), QStringLiteral("tube I-07: normal"));
    QCOMPARE(tubeVerdict(a, 999), QString());
}

// A read that fails is the archive's error, named by its file, and never
// taken as "not set": neither the setting's own row nor the survey its
// baseline or exclusion names.
void TubeSettingsTest::failedReadIsAnErrorNotUnset_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("the settings cannot be read") << QStringLiteral("tube_settings");
    QTest::newRow("the baseline's survey cannot be looked for") << QStringLiteral("surveys");
}

void TubeSettingsTest::failedReadIsAnErrorNotUnset()
{
    QFETCH(QString, table);
    Archive a;
    ARCHIVE_VERIFY(a.open(path()));
    const qint64 first = SurveyStore(a).store(makeSurvey({.seed = 1}))->id;
    QVERIFY(TubeSettingsStore(a).setBaseline(first));
    QVERIFY(TubeSettingsStore(a).setProbeConstant(tubeA, 25000));
    TubeKey tube;
    const auto excluded = TubeSettingsStore(a).exclusionWrite(first, true, &tube);
    QVERIFY(excluded);
    QVERIFY(TubeSettingsStore(a).setTubeSettings(tube, {*excluded}));
    QCOMPARE(TubeSettingsStore(a).baselineFor(tubeA).value(), first);

    // The table goes from under the archive's connection.
    QSqlQuery raw(QSqlDatabase::database(a.connectionName()));
    QVERIFY2(raw.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_gone").arg(table)),
             qPrintable(raw.lastError().text()));
    raw.finish();
    const QString named = QDir::toNativeSeparators(path()) + QStringLiteral(": ");

    const auto baseline = TubeSettingsStore(a).baselineFor(tubeA);
    QVERIFY(!baseline.has_value());
    QVERIFY2(baseline.error().sentence.startsWith(named), qPrintable(baseline.error().sentence));
    QVERIFY2(baseline.error().sentence.contains(QStringLiteral("_gone")) || baseline.error().sentence.contains(table),
             qPrintable(baseline.error().sentence));

    const auto settings = TubeSettingsStore(a).tubeSettings(tubeA);
    QVERIFY(!settings);
    QVERIFY2(settings.error().sentence.startsWith(named), qPrintable(settings.error().sentence));
    QVERIFY(!TubeStore(a).tubeHistory(tubeA));
    QCOMPARE(tubeVerdict(a, first), QString());

    const auto k = TubeSettingsStore(a).probeConstant(tubeA);
    if (table == QLatin1String("tube_settings")) {
        QVERIFY(!k.has_value());
        QVERIFY2(k.error().sentence.startsWith(named), qPrintable(k.error().sentence));
    } else {
        QCOMPARE(k.value(), 25000.0); // K names no survey
    }
}

QTEST_GUILESS_MAIN(TubeSettingsTest)
#include "tst_tubesettings.moc"
