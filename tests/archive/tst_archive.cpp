// The archive keeps every survey as it came, finds it again and makes its
// export files again byte for byte.

#include "archiveresults.h"
#include "surveymaker.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"
#include "archive/archivedownload.h"
#include "archive/archiveschema.h"
#include "archive/summary.h"
#include "core/operator.h"
#include "pgcluster.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

// Cases with a _data row run once on a SQLite file and once on a PostgreSQL database; the others
// run on the SQLite file only.
class ArchiveTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void storedSurveyComesBackAsItWas_data();
    void storedSurveyComesBackAsItWas();
    void sameSurveyIsKeptOnce_data() { engines(); }
    void sameSurveyIsKeptOnce();
    void newestFirstAndFilter_data() { engines(); }
    void newestFirstAndFilter();
    void deleteTakesEverythingOfTheSurvey_data() { engines(); }
    void deleteTakesEverythingOfTheSurvey();
    void baselineAndProbeConstantPerTube_data() { engines(); }
    void baselineAndProbeConstantPerTube();
    void upgradeMovesBaselineAndKIntoSettings_data() { engines(); }
    void upgradeMovesBaselineAndKIntoSettings();
    void twoConnectionsShareOneFile();
    void newArchiveIsVersionedInWalMode();
    void cutShortDownloadThatAddsNothingIsNotKept();

private:
    // Only the temporary directory itself exists, so a successful open here shows that the archive
    // makes the sub/folder path.
    QString path() const { return m_dir->filePath(QStringLiteral("sub/folder/surveys.sqlite")); }
    // Every case runs on the laptop's file and on the team server.
    static void engines();
    // The archive of this case's engine: a new file, or a new database.
    QString location();
    // A new directory from init() for each case, so every SQLite case starts without a file.
    std::unique_ptr<QTemporaryDir> m_dir;
    PgCluster m_server;
    // Counts created databases, so each gets a name of its own.
    int m_databases = 0;
};

// The archive `var` of this case's engine, opened at `where`; the case is
// skipped where there is no PostgreSQL server.
#define OPEN_ARCHIVE(var, where)                                            \
    Archive var;                                                            \
    const QString where = location();                                       \
    if (where.isEmpty())                                                    \
        QSKIP("no PostgreSQL server here");                                 \
    ARCHIVE_VERIFY(var.open(where))

// On Linux, a server that does not start fails the whole run; elsewhere location() returns empty
// and only the PostgreSQL rows are skipped.
void ArchiveTest::initTestCase()
{
#ifdef Q_OS_LINUX
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
#else
    // Elsewhere the PostgreSQL cases run where a server can be started.
    if (!m_server.start())
        qWarning("PostgreSQL cases skipped: %s", qPrintable(m_server.error()));
#endif
}

void ArchiveTest::engines()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

QString ArchiveTest::location()
{
    // Reads the current row's engine, so only data-driven cases may call this.
    QFETCH(QString, engine);
    if (engine == u"sqlite")
        return path();
    if (!m_server.isRunning())
        return {};
    // Each call makes a new database (archive1, archive2, ...), so no two cases share data.
    const QString uri = m_server.createDatabase(QStringLiteral("archive%1").arg(++m_databases));
    if (uri.isEmpty()) {
        // Fails in open(), not skipped.
        qWarning("%s", qPrintable(m_server.error()));
        // A location that cannot be opened makes the case fail in open() instead of being skipped.
        return QStringLiteral("postgresql:///database-not-created");
    }
    return uri;
}

void ArchiveTest::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void ArchiveTest::storedSurveyComesBackAsItWas_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<SurveyRecipe>("recipe");
    QTest::addColumn<bool>("imported");
    // Rows are named like "sqlite: four guides, 1 m", and each carries engine, recipe and the
    // imported flag.
    for (const char *engine : {"sqlite", "postgresql"}) {
    auto row = [engine](const char *name) -> QTestData & {
        return QTest::addRow("%s: %s", engine, name) << QString::fromLatin1(engine);
    };
    SurveyRecipe four;
    row("four guides, 1 m") << four << false;
    SurveyRecipe two;
    two.guides = "2";
    two.step = "0";
    two.client = "CLIENT 1";
    row("two guides, 0.5 m") << two << false;
    SurveyRecipe capped;
    capped.depth = "1500";
    capped.step = "0";
    row("240 lines of 300") << capped << false;
    SurveyRecipe incomplete;
    incomplete.missingLines = {0, 7, 50};
    incomplete.missingHeaderLines = {6};
    row("lines and a header line missing") << incomplete << false;
    SurveyRecipe none;
    none.depth = "0000";
    row("no reading lines") << none << false;
    row("imported: no header lines") << four << true;
    }
}

void ArchiveTest::storedSurveyComesBackAsItWas()
{
    QFETCH(SurveyRecipe, recipe);
    QFETCH(bool, imported);
    Survey s = makeSurvey(recipe);
    if (imported) {
        // An imported survey carries no header lines, channel lines, block, port or download time;
        // storing and loading must keep them absent.
        s.headerLines = {};
        s.channelLines.reset();
        s.block = 0;
        s.port.clear();
        s.downloadedUtc = {};
    }
    OPEN_ARCHIVE(a, at);
    const auto stored = SurveyStore(a).store(s);
    ARCHIVE_VERIFY(stored);
    // A new survey must not be reported as already kept.
    QVERIFY(!stored->alreadyKept);

    const auto back = SurveyStore(a).load(stored->id);
    ARCHIVE_VERIFY(back);
    QCOMPARE(back->block, s.block);
    QCOMPARE(back->header.fields, s.header.fields);
    QCOMPARE(back->headerLines, s.headerLines);
    QCOMPARE(back->channelLines, s.channelLines);
    QCOMPARE(back->linesExpected, s.linesExpected);
    QCOMPARE(back->linesNeeded, s.linesNeeded);
    QCOMPARE(back->lines.size(), s.lines.size());
    for (int i = 0; i < s.lines.size(); ++i) {
        QCOMPARE(back->lines[i].index, s.lines[i].index);
        QCOMPARE(back->lines[i].depth, s.lines[i].depth);
        QCOMPARE(back->lines[i].raw, s.lines[i].raw);
        QCOMPARE(back->lines[i].missingWhy, s.lines[i].missingWhy);
    }
    QCOMPARE(back->downloadedUtc, s.downloadedUtc);
    QCOMPARE(back->port, s.port);
    QCOMPARE(back->files, s.files);
    QCOMPARE(back->complete(), s.complete());
    // The export files again, byte for byte.
    QCOMPARE(back->surveyHeaderBytes(), s.surveyHeaderBytes());
    QCOMPARE(back->workingFileBytes(), s.workingFileBytes());
    QCOMPARE(back->readingsTableBytes(), s.readingsTableBytes());

    const auto e = SurveyStore(a).entry(stored->id);
    QVERIFY(e);
    // An import has no header lines: complete when every reading line is there.
    QCOMPARE(e->complete, imported ? s.linesRead() == s.linesExpected : s.complete());
    QCOMPARE(e->imported, imported);
    QCOMPARE(e->linesRead, s.linesRead());
    QCOMPARE(e->linesExpected, s.linesExpected);
}

void ArchiveTest::sameSurveyIsKeptOnce()
{
    OPEN_ARCHIVE(a, at);
    Survey s = makeSurvey();
    const auto first = SurveyStore(a).store(s);
    QVERIFY(first);
    // Only download data changes, so the same readings map to the same id, the download count
    // becomes 2 and the latest port is kept.
    s.downloadedUtc = s.downloadedUtc.addDays(3);
    s.port = QStringLiteral("COM3");
    s.files = {QStringLiteral("/elsewhere/x")};
    const auto second = SurveyStore(a).store(s);
    ARCHIVE_VERIFY(second);
    QVERIFY(second->alreadyKept);
    QCOMPARE(second->id, first->id);
    QCOMPARE(SurveyStore(a).count().value_or(-1), 1);
    const auto e = SurveyStore(a).entry(first->id);
    QCOMPARE(e->downloads, 2);
    QCOMPARE(e->lastDownloadedUtc, s.downloadedUtc);
    QCOMPARE(SurveyStore(a).load(first->id)->port, QStringLiteral("COM3"));

    // One reading different, or one line missing: another survey.
    Survey other = makeSurvey();
    // Flipping the lowest bit of one byte is enough to make a different survey.
    other.lines[3].raw[5] = char(other.lines[3].raw[5] ^ 1);
    QVERIFY(!SurveyStore(a).store(other)->alreadyKept);
    Survey incomplete = makeSurvey({.missingLines = {4}});
    QVERIFY(!SurveyStore(a).store(incomplete)->alreadyKept);
    QCOMPARE(SurveyStore(a).count().value_or(-1), 3);
}

void ArchiveTest::newestFirstAndFilter()
{
    OPEN_ARCHIVE(a, at);
    struct Row { QByteArray client, site, tube, date, time; };
    // The survey dates are out of order, and the names hold % and _ to test literal matching.
    const Row rows[] = {
        {"ACME SP ", "NORTHDAM", "I-07", "130524", "101500"},
        {"GEO LAB ", "PIER 12 ", "T 12", "010125", "080000"},
        {"ACME SP ", "SLOPE  B", "B-3 ", "311224", "235959"},
        {"100% OK ", "DAM_1   ", "X_1 ", "020125", "000000"},
    };
    QList<qint64> ids;
    int seed = 0;
    for (const Row &r : rows) {
        // Distinct seeds give each survey different readings.
        SurveyRecipe recipe{.client = r.client, .site = r.site, .tube = r.tube, .date = r.date, .time = r.time};
        recipe.seed = ++seed;
        ids << SurveyStore(a).store(makeSurvey(recipe))->id;
    }
    auto idsOf = [](const ArchiveResult<QList<ArchiveEntry>> &list) {
        QList<qint64> out;
        for (const ArchiveEntry &e : list.value())
            out << e.id;
        return out;
    };
    // Newest survey date first: 02/01/25, 01/01/25, 31/12/24, 13/05/24.
    QCOMPARE(idsOf(SurveyStore(a).list()), (QList<qint64>{ids[3], ids[1], ids[2], ids[0]}));
    // Matching ignores case and keeps newest-first order among the matches.
    QCOMPARE(idsOf(SurveyStore(a).list(QStringLiteral("acme"))), (QList<qint64>{ids[2], ids[0]}));
    QCOMPARE(idsOf(SurveyStore(a).list(QStringLiteral("pier"))), (QList<qint64>{ids[1]}));
    QCOMPARE(idsOf(SurveyStore(a).list(QStringLiteral("B-3"))), (QList<qint64>{ids[2]}));
    // Wildcards are text.
    QCOMPARE(idsOf(SurveyStore(a).list(QStringLiteral("%"))), (QList<qint64>{ids[3]}));
    // "_1" read as a wildcard would also match "PIER 12 " and "T 12"; taken as text it matches
    // only the fourth row.
    QCOMPARE(idsOf(SurveyStore(a).list(QStringLiteral("_1"))), (QList<qint64>{ids[3]}));
    QCOMPARE(idsOf(SurveyStore(a).list(QStringLiteral("nowhere"))), QList<qint64>{});
    // The second argument caps the number of entries.
    QCOMPARE(SurveyStore(a).list({}, 2)->size(), 2);

    // The window's cells: same order, same filter, shown forms.
    const auto shown = SurveyStore(a).list(QStringLiteral("acme"));
    ARCHIVE_VERIFY(shown);
    QVERIFY(!shown->isEmpty());
    // The first "acme" entry is ids[2]; its cells are read by column index.
    const QStringList cells = surveyListCells(shown->first());
    QCOMPARE(cells.value(0).toLongLong(), ids[2]);
    QCOMPARE(cells.value(5), QStringLiteral("31/12/24"));
    QCOMPARE(cells.value(6), QStringLiteral("23:59:59"));
    // The download and the depth as every window writes them.
    QCOMPARE(cells.value(7), makeSurvey().downloadedUtc.toLocalTime().toString(QStringLiteral("dd/MM/yy HH:mm")));
    QCOMPARE(cells.value(8), QStringLiteral("50.5"));
    QCOMPARE(cells.value(11), QStringLiteral("51/51"));
    QCOMPARE(cells.size(), SurveyStore::listColumns().size());
}

void ArchiveTest::deleteTakesEverythingOfTheSurvey()
{
    OPEN_ARCHIVE(a, at);
    const qint64 keep = SurveyStore(a).store(makeSurvey({.seed = 1}))->id;
    const qint64 gone = SurveyStore(a).store(makeSurvey({.seed = 2}))->id;
    // The survey being removed is made the baseline, so its removal must clear that setting too.
    QVERIFY(TubeSettingsStore(a).setBaseline(gone));
    QVERIFY(SurveyStore(a).remove(gone));
    const auto loaded = SurveyStore(a).load(gone);
    QVERIFY(!loaded);
    QVERIFY(loaded.error().sentence.contains(QStringLiteral("no survey")));
    // A second removal of the same id fails.
    QVERIFY(!SurveyStore(a).remove(gone));
    QVERIFY(SurveyStore(a).load(keep));
    QCOMPARE(TubeSettingsStore(a).baselineFor(TubeKey::of(makeSurvey())).value(), std::nullopt);
    QSqlQuery q(QSqlDatabase::database(a.connectionName()));
    // The child tables are counted directly with SQL to prove nothing of the survey is left.
    for (const char *table : {"reading_lines", "header_lines", "downloads"}) {
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM %1 WHERE survey_id = %2").arg(QLatin1String(table)).arg(gone)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
}

void ArchiveTest::baselineAndProbeConstantPerTube()
{
    OPEN_ARCHIVE(a, at);
    const Survey s = makeSurvey();
    const TubeKey tube = TubeKey::of(s);
    QCOMPARE(tube.client, QStringLiteral("ACME SP "));
    QCOMPARE(TubeSettingsStore(a).baselineFor(tube).value(), std::nullopt);
    QCOMPARE(TubeSettingsStore(a).probeConstant(tube).value(), std::nullopt);

    // Two surveys of tube I-07 with different seeds, and one of I-08.
    const qint64 first = SurveyStore(a).store(makeSurvey({.seed = 1}))->id;
    const qint64 second = SurveyStore(a).store(makeSurvey({.seed = 2}))->id;
    const qint64 elsewhere = SurveyStore(a).store(makeSurvey({.tube = "I-08", .seed = 3}))->id;
    QVERIFY(TubeSettingsStore(a).setProbeConstant(tube, 0.25));
    QVERIFY(TubeSettingsStore(a).setBaseline(first));
    QCOMPARE(TubeSettingsStore(a).baselineFor(tube).value(), first);
    QVERIFY(TubeSettingsStore(a).setBaseline(second));
    QCOMPARE(TubeSettingsStore(a).baselineFor(tube).value(), second);
    QCOMPARE(TubeSettingsStore(a).probeConstant(tube).value(), 0.25); // the baseline leaves K alone
    QCOMPARE(TubeSettingsStore(a).baselineFor(TubeKey{tube.client, tube.site, QStringLiteral("I-08")}).value(), std::nullopt);
    QVERIFY(TubeSettingsStore(a).setBaseline(elsewhere));
    QCOMPARE(TubeSettingsStore(a).baselineFor(TubeKey{tube.client, tube.site, QStringLiteral("I-08")}).value(), elsewhere);
    QCOMPARE(TubeSettingsStore(a).baselineFor(tube).value(), second);
    QVERIFY(TubeSettingsStore(a).setProbeConstant(tube, std::nullopt));
    QCOMPARE(TubeSettingsStore(a).probeConstant(tube).value(), std::nullopt);
    // An unknown survey is refused, with its id in the message.
    const auto noSuchSurvey = TubeSettingsStore(a).setBaseline(9999);
    QVERIFY(!noSuchSurvey);
    QVERIFY(noSuchSurvey.error().sentence.contains(QStringLiteral("9999")));

    const auto listed = SurveyStore(a).list({});
    ARCHIVE_VERIFY(listed);
    bool flagged = false;
    for (const ArchiveEntry &e : *listed)
        if (e.id == second)
            flagged = surveyListCells(e).value(12).contains(QStringLiteral("baseline")) && e.baseline;
    QVERIFY(flagged);
}

// A version-1 archive (made here from a new one) gets its tubes' baseline,
// as the survey's fingerprint, and K as settings rows when opened.
void ArchiveTest::upgradeMovesBaselineAndKIntoSettings()
{
    // The first block builds a current archive and takes it back to version 1: tube_settings
    // dropped, the version lowered, and baseline and K written into the tubes table. Reopening
    // must move them into settings rows.
    const QString at = location();
    if (at.isEmpty())
        QSKIP("no PostgreSQL server here");
    QByteArray print;
    {
        Archive a;
        ARCHIVE_VERIFY(a.open(at));
        const qint64 id = SurveyStore(a).store(makeSurvey())->id;
        // The baseline moves as the survey's fingerprint in hex, not as its id.
        print = SurveyStore(a).fingerprints()->key(id);
        QSqlQuery q(QSqlDatabase::database(a.connectionName()));
        QVERIFY(q.exec(QStringLiteral("DROP TABLE tube_settings")));
        QVERIFY(q.exec(a.dialect().isServer() ? QStringLiteral("UPDATE archive_info SET version = 1")
                                              : QStringLiteral("PRAGMA user_version = 1")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO tubes (client, site, tube, baseline_id, probe_constant) "
                                      "VALUES ('ACME SP ', 'NORTHDAM', 'I-07', %1, 0.25), "
                                      "('ACME SP ', 'NORTHDAM', 'I-08', NULL, 1.5)")
                           .arg(id)));
    }
    // The first Archive was closed at the end of its block, so this open runs the upgrade.
    Archive a;
    ARCHIVE_VERIFY(a.open(at));
    const auto rows = TubeSettingsStore(a).allRows();
    ARCHIVE_VERIFY(rows);
    QMap<QString, QString> settings;
    for (const TubeSettingRow &r : *rows) {
        // Keys read like "I-07/k", pairing tube and setting.
        settings.insert(r.tube.tube + u'/' + r.key, r.value.toString());
        QVERIFY(QDateTime::fromString(r.changedUtc, Qt::ISODateWithMs).isValid());
        // Change times are ISO UTC with milliseconds and end in Z.
        QVERIFY(r.changedUtc.endsWith(u'Z'));
    }
    const QMap<QString, QString> expected{{QStringLiteral("I-07/baseline"), QString::fromLatin1(print.toHex())},
                                          {QStringLiteral("I-07/k"), QStringLiteral("0.25")},
                                          {QStringLiteral("I-08/k"), QStringLiteral("1.5")}};
    // I-08 had no baseline, so it gets a K row only.
    QCOMPARE(settings, expected);
}

void ArchiveTest::twoConnectionsShareOneFile()
{
    // Two Archive objects on one SQLite file get separate connection names.
    Archive window;
    Archive cli;
    ARCHIVE_VERIFY(window.open(path()));
    ARCHIVE_VERIFY(cli.open(path()));
    QVERIFY(window.connectionName() != cli.connectionName());
    // A query is left open on the window's connection while the other writes, and the window must
    // still see the new survey.
    QSqlQuery reading(QSqlDatabase::database(window.connectionName())); // a reader open in the window
    QVERIFY(reading.exec(QStringLiteral("SELECT id FROM surveys")));
    const auto stored = SurveyStore(cli).store(makeSurvey());
    ARCHIVE_VERIFY(stored);
    QCOMPARE(SurveyStore(window).count().value_or(-1), 1);
    QVERIFY(SurveyStore(window).load(stored->id));
}

void ArchiveTest::newArchiveIsVersionedInWalMode()
{
    {
        Archive a;
        ARCHIVE_VERIFY(a.open(path()));
        QSqlQuery q(QSqlDatabase::database(a.connectionName()));
        // A new file carries archiveVersion in user_version and uses WAL journaling.
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        QCOMPARE(q.value(0).toInt(), archiveVersion);
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    }
    // Opened again, it is taken as it is.
    Archive again;
    ARCHIVE_VERIFY(again.open(path()));
    // Reopening the file keeps it as it is, still empty.
    QCOMPARE(SurveyStore(again).count().value_or(-1), 0);
}

namespace {
// Records alerts, declines every confirmation and ignores the rest, so the test can check that
// nothing was raised.
struct SilentOperator : Operator
{
    QStringList alerts;
    void alert(const QString &text) override { alerts << text; }
    void notice(const QString &) override {}
    bool confirm(const QString &) override { return false; }
    void setBusy(bool) override {}
};
} // namespace

void ArchiveTest::cutShortDownloadThatAddsNothingIsNotKept()
{
    Archive a;
    ARCHIVE_VERIFY(a.open(path()));
    SilentOperator op;
    const Survey whole = makeSurvey();
    const auto first = archiveDownload(a, whole, op);
    QVERIFY(first && !first->alreadyKept);

    // The window closed half-way through the same survey again: every line
    // read is in the survey kept, so no second survey appears.
    Survey cut = whole;
    // The second half of the lines is emptied: with 10 lines, indexes 5 to 9 are cleared.
    for (qsizetype i = cut.lines.size() / 2; i < cut.lines.size(); ++i)
        cut.lines[i].raw.clear();
    const auto again = archiveDownload(a, cut, op);
    QVERIFY(again);
    QCOMPARE(again->id, first->id);
    QVERIFY(again->alreadyKept);
    QCOMPARE(SurveyStore(a).count().value_or(-1), 1);

    // Cut short with a line that differs: something new, kept.
    Survey other = cut;
    // One bit changed in a line still read makes the cut survey something new.
    other.lines[0].raw[3] = char(other.lines[0].raw[3] ^ 0x01);
    const auto kept = archiveDownload(a, other, op);
    QVERIFY(kept && !kept->alreadyKept && kept->id != first->id);
    QCOMPARE(SurveyStore(a).count().value_or(-1), 2);
    // None of the three downloads raised an alert.
    QVERIFY(op.alerts.isEmpty());
}

QTEST_GUILESS_MAIN(ArchiveTest)
#include "tst_archive.moc"
