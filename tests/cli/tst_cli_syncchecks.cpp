// What a sync takes from the team archive, and how long it may wait for it:
// a server row that is not what this program keeps is refused by name while
// the rest goes on; a server that holds a lock gives up within its time.

#include "archiveresults.h"
#include "clirun.h"
#include "pgcluster.h"

#include "../archive/surveymaker.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

Survey survey(int seed)
{
    // Builds a survey whose date comes from the seed's last digit: seed 2 gives "1" + "2" + "0524"
    // = "120524", and seed 13 gives "130524". The seed itself is passed on as well.
    return makeSurvey({.date = "1" + QByteArray::number(seed % 10) + "0524", .seed = seed});
}

QStringList sync(const QString &archive, const QString &uri)
{
    // Builds the arguments for one CLI run that syncs the archive file with the server at uri; the
    // archive option comes before the command.
    return {QStringLiteral("--archive"), archive, QStringLiteral("sync"), uri};
}

} // namespace

// Each test runs the CLI against a database of its own, made in init, and against laptop archives
// in a new temporary folder, so tests share only the server started once in initTestCase.
class CliSyncChecksTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void oddServerRowsRefused_data();
    void oddServerRowsRefused();
    void lockedServerGivesUp_data();
    void lockedServerGivesUp();
    void stalledServerGivesUp();
    void futureChangeTimeBroughtBack();
    void importsOfOneSurveyMerged();
    void controlCharactersInTheAddressRefused();
    void filterAlikeOnBothEngines_data();
    void filterAlikeOnBothEngines();

private:
    // Gives the path of a laptop's archive inside the current test's folder, e.g. "a" gives
    // <dir>/a.sqlite; a new folder for each test means each test starts with no laptop archives.
    QString laptop(const char *name) const { return m_dir->filePath(QString::fromLatin1(name) + ".sqlite"); }
    // Laptop A sends surveys 1 to 3 (ids 1 to 3 on the server).
    void sendThree();
    // Started once for the whole test case; each test gets a new database on it rather than a new
    // server.
    PgCluster m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_database;
    QString m_uri;
    // Numbers each test's database, so checks1, checks2 and so on never collide on the shared
    // server.
    int m_databases = 0;
};

void CliSyncChecksTest::initTestCase()
{
    // Without a running server every test would fail in init; failing here reports the server's
    // own error once.
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
}

void CliSyncChecksTest::init()
{
    // Replacing the pointer deletes the previous test's folder and the laptop files in it.
    m_dir = std::make_unique<QTemporaryDir>();
    m_database = QStringLiteral("checks%1").arg(++m_databases);
    // An empty uri means the database could not be made; the check below stops the test before any
    // sync runs against it.
    m_uri = m_server.createDatabase(m_database);
    QVERIFY2(!m_uri.isEmpty(), qPrintable(m_server.error()));
}

void CliSyncChecksTest::sendThree()
{
    {
        // Scoped so the archive is closed before the CLI opens the same file.
        Archive a;
        ARCHIVE_VERIFY(a.open(laptop("a")));
        for (int seed : {1, 2, 3})
            QVERIFY(SurveyStore(a).store(survey(seed)));
        // Laptop A also keeps one tube setting, k = 25000, so a later check can see that settings
        // still reach laptop B when a survey row is refused.
        QVERIFY(TubeSettingsStore(a).keepNewerSettings({{{QStringLiteral("ACME SP "), QStringLiteral("NORTHDAM"), QStringLiteral("I-07")},
                                      QStringLiteral("k"), QStringLiteral("25000"), QStringLiteral("2026-12-01T08:00:00.000Z")}}));
    }
    const CliResult r = runCli(sync(laptop("a"), m_uri));
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    // The exact output pins the counts: all three surveys are new to the server.
    QCOMPARE(r.out, QByteArray("sent 3 surveys, received 0, 0 already on both\n"));
}

// Each row made odd on the server by hand: an empty laptop's sync receives
// the other surveys and names the odd one; its readings never reach the
// laptop, so the genuine download is kept as a survey of its own.
void CliSyncChecksTest::oddServerRowsRefused_data()
{
    // Each row holds SQL run on the server after sendThree, with the refusal expected on stderr;
    // only a refusal beginning with "survey" costs laptop B a survey.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal"); // empty: nothing refused
    const QString survey2 = QStringLiteral("survey 2 on the server ");
    // Writes a 16-byte value over the first lines of survey 2, so every row stays well formed and
    // only the fingerprint check can catch the change.
    QTest::newRow("readings changed") << "UPDATE reading_lines SET raw = '\\x80008000800080008000800080008000' "
                                         "WHERE survey_id = 2 AND line < 5"
                                      << survey2 + "does not match its fingerprint; not received";
    // A fingerprint of the wrong length is reported in the same words as changed readings.
    QTest::newRow("3-byte fingerprint") << "UPDATE surveys SET fingerprint = '\\xabcdef' WHERE id = 2"
                                        << survey2 + "does not match its fingerprint; not received";
    QTest::newRow("a 20 MB reading line")
        << "UPDATE reading_lines SET raw = decode(repeat('80', 20000000), 'hex') WHERE survey_id = 2 AND line = 7"
        << survey2 + "has a reading line of more than 16 bytes (line 7); not received";
    // generate_series(240, 100239) adds 100,000 rows after the unit's own lines, all with a
    // well-formed 16-byte value.
    QTest::newRow("100,000 lines")
        << "INSERT INTO reading_lines (survey_id, line, depth, raw) SELECT 2, g, 1.0, "
           "'\\x80008000800080008000800080008000' FROM generate_series(240, 100239) g"
        << survey2 + "has more than the unit's 240 reading lines; not received";
    // Infinity and NaN, in the next row, are refused with the same message, naming the line.
    QTest::newRow("infinite depth") << "UPDATE reading_lines SET depth = 'Infinity' WHERE survey_id = 2 AND line = 3"
                                    << survey2 + "has a depth that is not a finite number (line 3); not received";
    QTest::newRow("depth not a number") << "UPDATE reading_lines SET depth = 'NaN' WHERE survey_id = 2 AND line = 4"
                                        << survey2 + "has a depth that is not a finite number (line 4); not received";
    QTest::newRow("depth moved") << "UPDATE reading_lines SET depth = depth + 100 WHERE survey_id = 2 AND line = 4"
                                 << survey2 + "has line 4 at 146.5 m where its header's depth puts it at 46.5 m; not received";
    QTest::newRow("line count changed") << "UPDATE surveys SET lines_read = 3 WHERE id = 2"
                                        << survey2 + "has columns that do not agree with its header and lines; not received";
    // Extra columns alone are not refused: all three surveys arrive and stderr stays empty.
    QTest::newRow("a column added to every table")
        << "ALTER TABLE surveys ADD COLUMN note TEXT DEFAULT 'x'; ALTER TABLE reading_lines ADD COLUMN note TEXT "
           "DEFAULT 'x'; ALTER TABLE downloads ADD COLUMN note TEXT DEFAULT 'x'"
        << QString();
    // This row adds a tube setting rather than touching a survey, so all three surveys still
    // arrive, but the count line ends with ", 1 refused".
    QTest::newRow("a setting that does not read")
        << "INSERT INTO tube_settings VALUES ('ACME SP ', 'NORTHDAM', 'I-07', 'alert', 'lots', "
           "'2026-12-02T08:00:00.000Z')"
        << "the setting alert of tube ACME SP /NORTHDAM/I-07 on the server does not read";
}

void CliSyncChecksTest::oddServerRowsRefused()
{
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    sendThree();
    // The odd row is made after A's sync, so A's archive is untouched and only B meets it.
    QVERIFY2(m_server.exec(m_database, sql), qPrintable(m_server.error()));
    const bool surveyRefused = refusal.startsWith(u"survey");
    // In the second round, the surveys taken in the first count as already on both, and the
    // refusal must come again.
    for (int round = 0; round < 2; ++round) {
        // Refused at every sync, never blocking it.
        const CliResult r = runCli(sync(laptop("b"), m_uri));
        QVERIFY2(r.status == 0, qPrintable(r.describe()));
        // For example, with a survey refused B takes 2 of A's 3: round 0 prints "received 2, 0
        // already on both" and round 1 prints "received 0, 2 already on both", each followed by ",
        // 1 refused".
        const int kept = surveyRefused ? 2 : 3;
        const QString expected = QStringLiteral("sent 0 surveys, received %1, %2 already on both%3\n")
                                     .arg(round ? 0 : kept)
                                     .arg(round ? kept : 0)
                                     .arg(refusal.isEmpty() ? QString() : QStringLiteral(", 1 refused"));
        QCOMPARE(QString::fromLocal8Bit(r.out), expected);
        const QString err = QString::fromLocal8Bit(r.err);
        if (refusal.isEmpty())
            QVERIFY2(err.isEmpty(), qPrintable(err));
        else
            QVERIFY2(err.contains(QStringLiteral("Attention: ") + refusal), qPrintable(err));
        // The message names the server's row, never a laptop archive's path.
        QVERIFY2(!err.contains(u"lap") && !err.contains(u".sqlite"), qPrintable(err));
    }
    Archive b;
    ARCHIVE_VERIFY(b.open(laptop("b")));
    // count() yields -1 on failure, which matches neither expected value.
    QCOMPARE(SurveyStore(b).count().value_or(-1), surveyRefused ? 2 : 3);
    // Downloaded again on B: kept as it came from the unit.
    const auto stored = SurveyStore(b).store(survey(2));
    ARCHIVE_VERIFY(stored);
    QCOMPARE(stored->alreadyKept, !surveyRefused);
    const auto again = SurveyStore(b).load(stored->id);
    QVERIFY(again);
    QCOMPARE(again->workingFileBytes(), survey(2).workingFileBytes());
    // A's setting reaches B in every row, even when the server's unreadable setting alert for the
    // same tube is refused.
    const auto k = TubeSettingsStore(b).tubeSettings(TubeKey{QStringLiteral("ACME SP "), QStringLiteral("NORTHDAM"), QStringLiteral("I-07")});
    QVERIFY(k);
    QCOMPARE(k->probeConstant, std::optional<double>(25000));
}

void CliSyncChecksTest::lockedServerGivesUp_data()
{
    // Chooses whether SIGTERM is sent once the sync is seen waiting on the lock.
    QTest::addColumn<bool>("interrupt");
    QTest::newRow("waiting") << false;
    QTest::newRow("interrupted while waiting") << true;
}

// Another program holds the surveys table (a laptop stopped halfway through
// its sync): the sync gives up after 10 s naming the server, or stops at
// the first SIGTERM.
void CliSyncChecksTest::lockedServerGivesUp()
{
    QFETCH(bool, interrupt);
    {
        Archive a;
        ARCHIVE_VERIFY(a.open(laptop("a")));
        QVERIFY(SurveyStore(a).store(survey(1)));
    }
    // holder keeps the lock for the whole test; watcher is a second connection that sees from
    // outside when the sync is waiting.
    Archive holder, watcher;
    ARCHIVE_VERIFY(holder.open(m_uri));
    ARCHIVE_VERIFY(watcher.open(m_uri));
    QSqlQuery hold(QSqlDatabase::database(holder.connectionName()));
    QVERIFY(hold.exec(QStringLiteral("BEGIN")));
    // SHARE ROW EXCLUSIVE conflicts with the ROW EXCLUSIVE lock that row writes take, so a sync
    // writing to surveys waits until this transaction ends.
    QVERIFY(hold.exec(QStringLiteral("LOCK TABLE surveys IN SHARE ROW EXCLUSIVE MODE")));
    QProcess p;
    p.setProgram(QStringLiteral(MARVOLEX_CLI_PATH));
    p.setArguments(sync(laptop("a"), m_uri));
    // Waiting, the wait is shortened from 10 s to 2 s and the message says
    // which; interrupted, the full wait leaves time for the signal.
    const int waitSeconds = interrupt ? 10 : 2;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Passes the wait to the CLI through its environment; the expected message below quotes the
    // same number of seconds.
    env.insert(QStringLiteral("MARVOLEX_TEST_SERVER_LOCK_S"), QString::number(waitSeconds));
    p.setProcessEnvironment(env);
    // Runs in the child: if the test process dies, the kernel kills the sync instead of leaving it
    // waiting on the server.
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QElapsedTimer clock;
    clock.start();
    p.start();
    QVERIFY(p.waitForStarted(10000));
    QSqlQuery watch(QSqlDatabase::database(watcher.connectionName()));
    // Counts backends on the whole server that are waiting on a lock; here the only one that can
    // be is the sync blocked by holder.
    auto waiting = [&] {
        return watch.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'"))
            && watch.next() && watch.value(0).toInt() > 0;
    };
    // SIGTERM is sent only once the wait has begun, so the interrupt lands during the lock wait
    // and not while connecting.
    QTRY_VERIFY_WITH_TIMEOUT(waiting(), 60000);
    if (interrupt)
        ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY2(p.waitForFinished(60000), "the sync still waits");
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // Both cases print the same message but end with different codes: 130 after SIGTERM, 1 after
    // the wait runs out.
    QVERIFY2(p.exitCode() == (interrupt ? 130 : 1), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("the server %1 kept the database %2 locked for more than %3 s")
                              .arg(m_server.socketDir(), m_database)
                              .arg(waitSeconds)),
             qPrintable(err));
    // Ending holder's transaction releases the lock, so the next sync can write.
    hold.exec(QStringLiteral("ROLLBACK"));
    // Nothing half-kept: the next sync sends the survey.
    const CliResult r = runCli(sync(laptop("a"), m_uri));
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    QCOMPARE(r.out, QByteArray("sent 1 survey, received 0, 0 already on both\n"));
}

// The server's process stops answering halfway (it keeps the connection
// open, its computer acknowledging every packet): the sync ends, naming the
// server, and the next one finishes the job.
void CliSyncChecksTest::stalledServerGivesUp()
{
    // Enough surveys that the sync is still running when 25 have reached the server, which leaves
    // time to stop the server midway.
    constexpr int surveys = 200;
    {
        Archive a;
        ARCHIVE_VERIFY(a.open(laptop("a")));
        for (int seed = 1; seed <= surveys; ++seed)
            ARCHIVE_VERIFY(SurveyStore(a).store(makeSurvey({.depth = "1500", .step = "0", .seed = seed})));
    }
    Archive watcher;
    ARCHIVE_VERIFY(watcher.open(m_uri));
    QProcess p;
    p.setProgram(QStringLiteral(MARVOLEX_CLI_PATH));
    p.setArguments(sync(laptop("a"), m_uri));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MARVOLEX_TEST_SERVER_STALL_S"), QStringLiteral("10"));
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p.start();
    QVERIFY(p.waitForStarted(10000));
    // Waits until 25 surveys are on the server or the sync has ended; the check below turns an
    // early end into a failure rather than a timeout.
    QTRY_VERIFY_WITH_TIMEOUT(SurveyStore(watcher).count().value_or(-1) >= 25 || p.state() == QProcess::NotRunning, 120000);
    QSqlQuery q(QSqlDatabase::database(watcher.connectionName()));
    // Lists the client backends of this database other than the watcher's own, which here are the
    // sync's connections.
    QVERIFY(q.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                  "AND pid <> pg_backend_pid() AND backend_type = 'client backend'")));
    QList<pid_t> stopped;
    while (q.next())
        stopped << pid_t(q.value(0).toInt());
    QVERIFY2(!stopped.isEmpty() && p.state() != QProcess::NotRunning, "the sync ended before its server could be stopped");
    // SIGSTOP freezes these server processes while their connections stay open: the stall the sync
    // has to detect.
    for (pid_t pid : stopped)
        QVERIFY(::kill(pid, SIGSTOP) == 0);
    // If a check below fails and returns, the guard still resumes the stopped backends, so the
    // server stays usable for later tests.
    auto resume = qScopeGuard([&] {
        for (pid_t pid : stopped)
            ::kill(pid, SIGCONT);
    });
    QVERIFY2(p.waitForFinished(120000), "the sync still waits for the stopped server");
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 1, qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("Attention: the server postgresql:///%1").arg(m_database))
                 && err.contains(QStringLiteral("did not answer for 10 s")),
             qPrintable(err));
    // The backends are resumed by hand and the guard is dismissed, so they run again before the
    // next sync rather than at the end of the function.
    resume.dismiss();
    for (pid_t pid : stopped)
        ::kill(pid, SIGCONT);
    const CliResult r = runCli(sync(laptop("a"), m_uri), {}, {}, 180000);
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    // The next sync sends whatever the stalled one did not, so the server ends with all 200
    // surveys.
    QCOMPARE(SurveyStore(watcher).count().value_or(-1), surveys);
}

// A setting changed in the year 9999 (a clock set wrong) would win every
// later sync: it is taken as changed at the server's clock plus five
// minutes, on both sides, and said.
void CliSyncChecksTest::futureChangeTimeBroughtBack()
{
    // The trailing space in "ACME SP " is part of the key; the message below shows the key as
    // "ACME SP /NORTHDAM/I-07".
    const TubeKey tube{QStringLiteral("ACME SP "), QStringLiteral("NORTHDAM"), QStringLiteral("I-07")};
    {
        Archive a;
        ARCHIVE_VERIFY(a.open(laptop("a")));
        QVERIFY(SurveyStore(a).store(survey(1)));
        QVERIFY(TubeSettingsStore(a).keepNewerSettings({{tube, QStringLiteral("k"), QStringLiteral("25000"), QStringLiteral("9999-12-31T00:00:00.000Z")}}));
    }
    // Taken before the sync, so the bound below allows for the time the sync takes.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    CliResult r = runCli(sync(laptop("a"), m_uri));
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    QVERIFY2(r.err.contains("Attention: the setting k of tube ACME SP /NORTHDAM/I-07 of this archive was changed at "
                            "9999-12-31T00:00:00.000Z, after the server's clock; taken as changed at "),
             qPrintable(r.describe()));
    auto rowsOf = [&](const QString &where) {
        Archive x;
        if (!x.open(where))
            return QList<TubeSettingRow>();
        return TubeSettingsStore(x).allRows().value_or(QList<TubeSettingRow>());
    };
    const auto here = rowsOf(laptop("a"));
    const auto there = rowsOf(m_uri);
    QCOMPARE(here.size(), 1);
    QCOMPARE(there.size(), 1);
    QCOMPARE(here[0].changedUtc, there[0].changedUtc);
    QCOMPARE(there[0].value.toString(), QStringLiteral("25000"));
    const QDateTime taken = QDateTime::fromString(there[0].changedUtc, Qt::ISODateWithMs);
    // The server's clock plus five minutes is about 300 s after a moment between before and now;
    // the 290 to 310 s window absorbs small differences between the test's clock and the server's.
    QVERIFY2(taken >= before.addSecs(290) && taken <= QDateTime::currentDateTimeUtc().addSecs(310), qPrintable(there[0].changedUtc));
    // Said once: the next sync finds both sides alike.
    r = runCli(sync(laptop("a"), m_uri));
    // The time written back to the laptop matches the server's, so the second sync finds nothing
    // to bring back and says nothing.
    QVERIFY2(r.status == 0 && r.err.isEmpty(), qPrintable(r.describe()));
}

// Two laptops import the same survey's files, each from a folder of its
// own: the import records carry no time, and still every side ends with both.
void CliSyncChecksTest::importsOfOneSurveyMerged()
{
    // Both laptops store the same survey with its header, block, download time and port cleared,
    // so the two copies differ only in the file path they came from.
    for (const char *name : {"a", "b"}) {
        Archive x;
        ARCHIVE_VERIFY(x.open(laptop(name)));
        Survey s = survey(1);
        s.headerLines = {};
        s.block = 0;
        s.downloadedUtc = {};
        s.port.clear();
        s.files = {QStringLiteral("/home/%1/dati/x-dat.dat").arg(QLatin1String(name))};
        QVERIFY(SurveyStore(x).store(s));
    }
    // Syncs a, then b, then a again: the last sync brings b's import record back to a.
    for (const char *name : {"a", "b", "a"}) {
        const CliResult r = runCli(sync(laptop(name), m_uri));
        QVERIFY2(r.status == 0, qPrintable(r.describe()));
    }
    for (const QString &where : {laptop("a"), laptop("b"), m_uri}) {
        Archive x;
        ARCHIVE_VERIFY(x.open(where));
        const auto entries = SurveyStore(x).list();
        ARCHIVE_VERIFY(entries);
        QCOMPARE(entries->size(), 1);
        // Each side shows two downloads: the two imports are merged into one survey, and neither
        // replaces the other.
        QVERIFY2(entries->at(0).downloads == 2, qPrintable(where));
    }
}

void CliSyncChecksTest::controlCharactersInTheAddressRefused()
{
    const QString socket = m_server.socketDir();
    // Three addresses, each with a percent-encoded control character: in a parameter value, in the
    // database name and in the application name.
    for (const QString &uri : {QStringLiteral("postgresql:///") + m_database + QStringLiteral("?host=") + socket
                                   + QStringLiteral("%00&connect_timeout=1"),
                               QStringLiteral("postgresql:///") + m_database + QStringLiteral("%00x?host=") + socket,
                               QStringLiteral("postgresql:///") + m_database + QStringLiteral("?host=") + socket
                                   + QStringLiteral("&application_name=a%0Ab")}) {
        const CliResult r = runCli(sync(laptop("a"), uri));
        // Status 2, where a failing server gave 1 in the tests above.
        QVERIFY2(r.status == 2, qPrintable(r.describe()));
        QVERIFY2(r.err.contains("the address holds a control character (such as %00), which is never taken"),
                 qPrintable(r.describe()));
    }
}

void CliSyncChecksTest::filterAlikeOnBothEngines_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("found");
    // The stored client is "ÉTUDE50%", so only lower and upper case of the same letters match; the
    // accent must stay.
    QTest::newRow("accented, lower case") << QStringLiteral("étude") << true;
    QTest::newRow("accented, upper case") << QStringLiteral("ÉTU") << true;
    QTest::newRow("mixed") << QStringLiteral("eTuDe") << false; // E is not É
    QTest::newRow("per cent taken as itself") << QStringLiteral("50%") << true;
    QTest::newRow("per cent elsewhere") << QStringLiteral("5%0") << false;
    // "_" is not in the client or site, so finding nothing shows it is not taken as a
    // one-character wildcard; the rows below do the same for other pattern characters.
    QTest::newRow("underscore taken as itself") << QStringLiteral("_") << false;
    QTest::newRow("star") << QStringLiteral("*") << false;
    QTest::newRow("question mark") << QStringLiteral("?") << false;
    QTest::newRow("bracket") << QStringLiteral("[") << false;
    QTest::newRow("dot") << QStringLiteral(".") << false;
    QTest::newRow("backslash") << QStringLiteral("\\") << false;
    // Site names match regardless of case, just as client names do.
    QTest::newRow("site, any case") << QStringLiteral("northDAM") << true;
}

void CliSyncChecksTest::filterAlikeOnBothEngines()
{
    QFETCH(QString, filter);
    QFETCH(bool, found);
    QByteArray seen;
    for (const QString &where : {laptop("a"), m_uri}) {
        {
            Archive x;
            ARCHIVE_VERIFY(x.open(where));
            // Each engine gets the same two surveys; no filter here may find the second one, which
            // has another client and site.
            QVERIFY(SurveyStore(x).store(makeSurvey({.client = "\xC9TUDE50%", .date = "130524"})));
            QVERIFY(SurveyStore(x).store(makeSurvey({.client = "OTHER   ", .site = "SOUTHDAM", .date = "140524"})));
        }
        const CliResult r = runCli({QStringLiteral("--archive"), where, QStringLiteral("surveys"), filter});
        QVERIFY2(r.status == 0, qPrintable(r.describe()));
        // The client is stored as the single byte \xC9 and listed in its two-byte UTF-8 form.
        QCOMPARE(r.out.contains("\xC3\x89TUDE50%"), found);
        QVERIFY2(!r.out.contains("OTHER"), qPrintable(r.describe()));
        // On the server's pass, the listing must equal the laptop's byte for byte.
        if (where != laptop("a"))
            QCOMPARE(r.out, seen);
        seen = r.out;
    }
}

QTEST_GUILESS_MAIN(CliSyncChecksTest)
#include "tst_cli_syncchecks.moc"
