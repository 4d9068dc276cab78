// marvolex-cli sync against a real PostgreSQL server started by the test:
// two laptops' archives meet through one team archive.

#include "archiveresults.h"
#include "clirun.h"
#include "pgcluster.h"

#include "../archive/surveymaker.h"

#include "exportfiles.h"
#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"
#include "archive/archiveschema.h"
#include "archive/exportsurvey.h"
#include "archive/syncmarks.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <QSet>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <future>

namespace {

// What an archive holds, independent of its ids: each survey's export files
// and downloads by fingerprint, and every tube setting.
struct Content
{
    QMap<QByteArray, QByteArray> surveys;
    QMap<QString, QString> settings;
    bool operator==(const Content &) const = default;
};

Content contentOf(const QString &location)
{
    Content c;
    Archive a;
    if (const auto opened = a.open(location); !opened) {
        qWarning("%s", qPrintable(opened.error().sentence));
        return c;
    }
    const auto prints = SurveyStore(a).fingerprints();
    const auto settings = TubeSettingsStore(a).allRows();
    if (!prints || !settings) {
        qWarning("%s", qPrintable(!settings ? whyNot(settings) : whyNot(prints)));
        return c;
    }
    for (auto it = prints->constBegin(); it != prints->constEnd(); ++it) {
        const auto s = SurveyStore(a).load(it.value());
        const auto e = SurveyStore(a).entry(it.value());
        if (!s || !e) {
            qWarning("%s", qPrintable(!e ? whyNot(e) : whyNot(s)));
            c.surveys.insert(it.key().toHex(), "unreadable");
            continue;
        }
        c.surveys.insert(it.key().toHex(), s->surveyHeaderBytes() + s->workingFileBytes() + s->readingsTableBytes()
                                               + QByteArray::number(e->downloads) + s->port.toUtf8());
    }
    for (const TubeSettingRow &r : *settings)
        c.settings.insert(r.tube.tube + u'/' + r.key, r.value.toString() + u'@' + r.changedUtc);
    return c;
}

Survey survey(int seed, const QByteArray &tube = "I-07")
{
    return makeSurvey({.tube = tube, .date = "1" + QByteArray::number(seed % 10) + "0524", .seed = seed});
}

TubeSettingRow setting(const QByteArray &tube, const QString &key, const QString &value, const QString &when)
{
    return {{QStringLiteral("ACME SP "), QStringLiteral("NORTHDAM"), QString::fromLatin1(tube)}, key, value, when};
}

} // namespace

class CliSyncTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void twoLaptopsOneServer();
    void tubeHistoryAlikeAfterSync();
    void killedHalfWayThenRunAgain();
    void twoLaptopsAtOnce();
    void commandsWorkOnTheServer();
    void failuresAreNamed_data();
    void failuresAreNamed();

private:
    QString laptop(const char *name) const { return m_dir->filePath(QString::fromLatin1(name) + ".sqlite"); }
    QString stock(const char *name) const { return m_stock.filePath(QString::fromLatin1(name) + ".sqlite"); }
    // A copy of the archive made once in initTestCase, as this case's laptop `name`.
    bool takeStock(const char *stockName, const char *name);
    PgCluster m_server;
    QTemporaryDir m_stock;
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_databases = 0;
    QString m_uri;
    // The sync against a server that takes the connection and never
    // answers runs from the start alongside the other cases: it takes its
    // 10 s whatever else goes on.
    int m_silentSocket = -1;
    QString m_silentUri;
    QByteArray m_silentBefore;
    std::future<CliResult> m_silentRun;
};

void CliSyncTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    // The laptops' archives, made once: each case syncs a copy of its own.
    const auto make = [this](const char *name, int from, int to) {
        Archive a;
        if (!a.open(stock(name)))
            return false;
        for (int seed = from; seed <= to; ++seed)
            if (!SurveyStore(a).store(makeSurvey({.depth = "1500", .step = "0", .seed = seed})))
                return false;
        return true;
    };
    QVERIFY(make("hundred", 1, 100));
    QVERIFY(make("first60", 1, 60));
    QVERIFY(make("last60", 31, 90));
    {
        Archive a;
        ARCHIVE_VERIFY(a.open(stock("one")));
        QVERIFY(SurveyStore(a).store(survey(1)));
    }
    for (const char *name : {"hundred", "first60", "last60", "one"})
        QVERIFY2(!QFileInfo::exists(stock(name) + "-wal"), name); // each file whole by itself

    // Takes the connection and never answers (on the loopback only).
    // The kernel completes the handshake; nobody ever reads or writes.
    m_silentSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(::bind(m_silentSocket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    QVERIFY(::listen(m_silentSocket, 4) == 0);
    QVERIFY(::getsockname(m_silentSocket, reinterpret_cast<sockaddr *>(&address), &length) == 0);
    m_silentUri = QStringLiteral("postgresql://127.0.0.1:%1/team").arg(ntohs(address.sin_port));
    QVERIFY(QFile::copy(stock("one"), stock("silent")));
    m_silentBefore = contentOf(stock("silent")).surveys.keys().join(',');
    m_silentRun = std::async(std::launch::async, runCli,
                             QStringList{QStringLiteral("--archive"), stock("silent"), QStringLiteral("sync"), m_silentUri},
                             QByteArray(), QString(), 60000);
}

void CliSyncTest::cleanupTestCase()
{
    if (m_silentRun.valid())
        m_silentRun.wait();
    if (m_silentSocket >= 0)
        ::close(m_silentSocket);
}

bool CliSyncTest::takeStock(const char *stockName, const char *name)
{
    return QFile::copy(stock(stockName), laptop(name));
}

void CliSyncTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_uri = m_server.createDatabase(QStringLiteral("team%1").arg(++m_databases));
    QVERIFY2(!m_uri.isEmpty(), qPrintable(m_server.error()));
}

void CliSyncTest::twoLaptopsOneServer()
{
    {
        Archive a, b;
        ARCHIVE_VERIFY(a.open(laptop("a")));
        ARCHIVE_VERIFY(b.open(laptop("b")));
        for (int seed : {1, 2, 3})
            QVERIFY(SurveyStore(a).store(survey(seed)));
        // Survey 3 was downloaded on both laptops.
        for (int seed : {3, 4, 5})
            QVERIFY(SurveyStore(b).store(survey(seed, seed == 3 ? "I-07" : "I-08")));
        // K changed on A, later on B: B's wins. The alarm changed later on A.
        // The fixed end set at the same moment on both: the greater value, on both.
        QVERIFY(TubeSettingsStore(a).keepNewerSettings({setting("I-07", "k", "25000", "2026-12-01T08:00:00.000Z"),
                                     setting("I-07", "alarm", "12", "2026-12-03T08:00:00.000Z"),
                                     setting("I-07", "fixed-end", "top", "2026-12-01T07:00:00.000Z")}));
        QVERIFY(TubeSettingsStore(b).keepNewerSettings({setting("I-07", "k", "50000", "2026-12-02T08:00:00.000Z"),
                                     setting("I-07", "alarm", "30", "2026-12-02T09:00:00.000Z"),
                                     setting("I-07", "fixed-end", "bottom", "2026-12-01T07:00:00.000Z"),
                                     setting("I-08", "reduction", "pairs", "2026-11-30T08:00:00.000Z")}));
        QCOMPARE(SyncMarks(a).unsent(m_uri).value(), 3);
    }
    CliResult r = runCli({QStringLiteral("--archive"), laptop("a"), QStringLiteral("sync"), m_uri});
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    QCOMPARE(r.out, QByteArray("sent 3 surveys, received 0, 0 already on both\n"));
    r = runCli({QStringLiteral("--archive"), laptop("b"), QStringLiteral("sync"), m_uri});
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    QCOMPARE(r.out, QByteArray("sent 2 surveys, received 2, 1 already on both\n"));
    {
        // Survey 1 downloaded again on A: the server and B learn of it.
        Archive a;
        ARCHIVE_VERIFY(a.open(laptop("a")));
        Survey again = survey(1);
        again.downloadedUtc = again.downloadedUtc.addDays(5);
        again.port = QStringLiteral("COM7");
        QVERIFY(SurveyStore(a).store(again)->alreadyKept);
    }
    r = runCli({QStringLiteral("--archive"), laptop("a"), QStringLiteral("sync"), m_uri});
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    QCOMPARE(r.out, QByteArray("sent 0 surveys, received 2, 3 already on both\n"));
    // Nothing new: nothing moves.
    r = runCli({QStringLiteral("--archive"), laptop("b"), QStringLiteral("sync"), m_uri});
    QCOMPARE(r.out, QByteArray("sent 0 surveys, received 0, 5 already on both\n"));

    const Content a = contentOf(laptop("a"));
    const Content b = contentOf(laptop("b"));
    const Content server = contentOf(m_uri);
    QCOMPARE(a.surveys.size(), 5);
    QVERIFY(a == b);
    QVERIFY(a == server);
    // The second download of survey 1 reached the server and B.
    for (const Content *c : {&a, &b, &server})
        QCOMPARE(std::count_if(c->surveys.cbegin(), c->surveys.cend(),
                               [](const QByteArray &v) { return v.endsWith("2COM7"); }),
                 1);
    QCOMPARE(a.settings.value(QStringLiteral("I-07/k")), QStringLiteral("50000@2026-12-02T08:00:00.000Z"));
    QCOMPARE(a.settings.value(QStringLiteral("I-07/alarm")), QStringLiteral("12@2026-12-03T08:00:00.000Z"));
    QCOMPARE(a.settings.value(QStringLiteral("I-08/reduction")), QStringLiteral("pairs@2026-11-30T08:00:00.000Z"));
    QCOMPARE(a.settings.value(QStringLiteral("I-07/fixed-end")), QStringLiteral("top@2026-12-01T07:00:00.000Z"));
    // The survey both had is kept once, with the downloads of the laptop that sent it.
    Archive check;
    ARCHIVE_VERIFY(check.open(m_uri));
    QCOMPARE(SurveyStore(check).count().value_or(-1), 5);
    Archive again;
    QVERIFY(again.open(laptop("a")));
    QCOMPARE(SyncMarks(again).unsent(m_uri).value(), 0);
    QVERIFY(SurveyStore(again).store(survey(6)));
    QCOMPARE(SyncMarks(again).unsent(m_uri).value(), 1);
}

// Two laptops with different surveys of one tube, the baseline and a level
// set on one of them: after the sync both print the same history (each
// line without its first column, the survey's id in that archive) and end
// with the same status.
void CliSyncTest::tubeHistoryAlikeAfterSync()
{
    qint64 onA = 0, onB = 0;
    {
        Archive a, b;
        ARCHIVE_VERIFY(a.open(laptop("a")));
        ARCHIVE_VERIFY(b.open(laptop("b")));
        for (int seed : {1, 2})
            onA = SurveyStore(a).store(survey(seed))->id;
        onB = SurveyStore(b).store(survey(3))->id;
        SurveyStore(b).store(survey(4));
    }
    CliResult r = runCli({QStringLiteral("--archive"), laptop("b"), QStringLiteral("tube"), QString::number(onB),
                          QStringLiteral("baseline=") + QString::number(onB), QStringLiteral("k=25000"),
                          QStringLiteral("alert=0.001")});
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    for (const char *name : {"a", "b", "a"}) {
        r = runCli({QStringLiteral("--archive"), laptop(name), QStringLiteral("sync"), m_uri});
        QVERIFY2(r.status == 0, qPrintable(r.describe()));
    }
    auto history = [this](const char *name, qint64 id, int *status) {
        const CliResult h = runCli({QStringLiteral("--archive"), laptop(name), QStringLiteral("history"), QString::number(id)});
        *status = h.status;
        QStringList lines;
        for (const QString &line : QString::fromUtf8(h.out).split(u'\n', Qt::SkipEmptyParts))
            lines << line.trimmed().section(u' ', 1).trimmed();
        return lines;
    };
    int statusA = -1, statusB = -1;
    const QStringList a = history("a", onA, &statusA);
    const QStringList b = history("b", onB, &statusB);
    QCOMPARE(a.size(), 5); // the column names and four surveys
    QCOMPARE(a, b);
    QCOMPARE(statusA, statusB);
    QVERIFY2(statusA == 3, qPrintable(a.join(u'\n'))); // past the alert level
    QVERIFY(contentOf(laptop("a")) == contentOf(laptop("b")));
}

void CliSyncTest::killedHalfWayThenRunAgain()
{
    constexpr int surveys = 100;
    QVERIFY(takeStock("hundred", "a"));
    // Standard error on a terminal the test holds: there the sync reports
    // "surveys done/total" after each batch it has committed, and a held
    // terminal (output stopped, as by Ctrl-S) keeps it at its next report.
    // Held from the start, the terminal lets one report through at a time;
    // once half is reported the sync is killed, somewhere in the batch after
    // it and at the latest at its next report: always half-way.
    int master = -1, slave = -1;
    QVERIFY(::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    const auto closeTerminal = qScopeGuard([&] {
        ::close(master);
        ::close(slave);
    });
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    QVERIFY(::tcflow(slave, TCOOFF) == 0);
    QProcess p;
    p.setProgram(QStringLiteral(MARVOLEX_CLI_PATH));
    p.setArguments({QStringLiteral("--archive"), laptop("a"), QStringLiteral("sync"), m_uri});
    p.setChildProcessModifier([slave, master] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(slave, STDIN_FILENO);
        ::dup2(slave, STDERR_FILENO);
        ::close(slave);
        ::close(master);
    });
    p.start();
    QVERIFY(p.waitForStarted(10000));
    QByteArray screen;
    int reported = -1;
    const QRegularExpression report(QStringLiteral("surveys (\\d+)/%1").arg(surveys));
    while (reported < surveys / 2) {
        QVERIFY(::tcflow(slave, TCOON) == 0);
        const QDeadlineTimer patience(120000);
        for (pollfd next{master, POLLIN, 0}; ::poll(&next, 1, 50) != 1;) {
            p.waitForFinished(0);
            QVERIFY2(p.state() == QProcess::Running && !patience.hasExpired(), screen.constData());
        }
        QVERIFY(::tcflow(slave, TCOOFF) == 0);
        char bytes[512];
        for (ssize_t n; (n = ::read(master, bytes, sizeof bytes)) > 0;)
            screen.append(bytes, n);
        for (auto m = report.globalMatch(QString::fromLatin1(screen)); m.hasNext();)
            reported = m.next().captured(1).toInt();
        QVERIFY2(p.state() == QProcess::Running, screen.constData());
    }
    ::kill(pid_t(p.processId()), SIGKILL);
    QVERIFY(p.waitForFinished(10000));
    Archive server;
    ARCHIVE_VERIFY(server.open(m_uri));
    const int before = SurveyStore(server).count().value_or(-1);
    // What it reported is on the server, and the end was not reached.
    QVERIFY2(before >= reported, qPrintable(QStringLiteral("%1 reported, %2 there").arg(reported).arg(before)));
    QVERIFY2(before < surveys, "the sync ended before it could be interrupted");
    // Whatever is there is whole: every survey with all its lines.
    QSqlQuery q(QSqlDatabase::database(server.connectionName()));
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM surveys s WHERE (SELECT count(*) FROM reading_lines r "
                                  "WHERE r.survey_id = s.id) <> 240 OR (SELECT count(*) FROM downloads d "
                                  "WHERE d.survey_id = s.id) <> 1")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    q.finish();

    const CliResult r = runCli({QStringLiteral("--archive"), laptop("a"), QStringLiteral("sync"), m_uri}, {}, {}, 180000);
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    QCOMPARE(r.out, QStringLiteral("sent %1 surveys, received 0, %2 already on both\n")
                        .arg(surveys - before)
                        .arg(before)
                        .toUtf8());
    QCOMPARE(SurveyStore(server).count().value_or(-1), surveys);
    QVERIFY(contentOf(laptop("a")) == contentOf(m_uri));
}

// Two laptops sending the surveys they share at the same moment: each is
// kept once on the server, and a second round brings both to all of them.
void CliSyncTest::twoLaptopsAtOnce()
{
    // A has surveys 1..60, B 31..90.
    QVERIFY(takeStock("first60", "a"));
    QVERIFY(takeStock("last60", "b"));
    QProcess one, two;
    for (auto [p, name] : {std::pair{&one, "a"}, std::pair{&two, "b"}}) {
        p->setProgram(QStringLiteral(MARVOLEX_CLI_PATH));
        p->setArguments({QStringLiteral("--archive"), laptop(name), QStringLiteral("sync"), m_uri});
        p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    }
    one.start();
    two.start();
    QVERIFY(one.waitForFinished(120000));
    QVERIFY(two.waitForFinished(120000));
    QVERIFY2(one.exitCode() == 0, one.readAllStandardError().constData());
    QVERIFY2(two.exitCode() == 0, two.readAllStandardError().constData());
    Archive server;
    ARCHIVE_VERIFY(server.open(m_uri));
    QCOMPARE(SurveyStore(server).count().value_or(-1), 90);
    for (const char *name : {"a", "b"}) {
        const CliResult r = runCli({QStringLiteral("--archive"), laptop(name), QStringLiteral("sync"), m_uri});
        QVERIFY2(r.status == 0, qPrintable(r.describe()));
    }
    QCOMPARE(SurveyStore(server).count().value_or(-1), 90);
    const Content a = contentOf(laptop("a"));
    QCOMPARE(a.surveys.size(), 90);
    QVERIFY(a == contentOf(laptop("b")));
    QVERIFY(a == contentOf(m_uri));
}

// --archive naming the server: the archive commands work there as on the
// file, and give the same export files byte for byte.
void CliSyncTest::commandsWorkOnTheServer()
{
    const QString folder = m_dir->filePath(QStringLiteral("set"));
    QVERIFY(QDir().mkpath(folder));
    QString error;
    const QStringList written = writtenExportFiles(makeSurvey({.depth = "1500", .step = "0"}), folder, &error);
    QVERIFY2(!written.isEmpty(), qPrintable(error));
    for (const QString &where : {laptop("a"), m_uri}) {
        const QStringList archive{QStringLiteral("--archive"), where};
        CliResult r = runCli(archive + QStringList{QStringLiteral("import"), folder});
        QVERIFY2(r.status == 0, qPrintable(r.describe()));
        const QString id = QString::fromLocal8Bit(r.out).section(u' ', 0, 0);
        r = runCli(archive + QStringList{QStringLiteral("surveys"), QStringLiteral("acme")});
        QVERIFY2(r.status == 0 && r.out.contains("NORTHDAM") && r.out.contains("240/240 lines"), qPrintable(r.describe()));
        const QString out = m_dir->filePath(QStringLiteral("out-%1").arg(where == m_uri ? 2 : 1));
        r = runCli(archive + QStringList{QStringLiteral("export"), id, out});
        QVERIFY2(r.status == 0, qPrintable(r.describe()));
        for (const QString &file : written) {
            QFile original(file), again(QDir(out).filePath(QFileInfo(file).fileName()));
            QVERIFY(original.open(QIODevice::ReadOnly) && again.open(QIODevice::ReadOnly));
            QCOMPARE(again.readAll(), original.readAll());
        }
        r = runCli(archive + QStringList{QStringLiteral("--yes"), QStringLiteral("delete"), id});
        QVERIFY2(r.status == 0, qPrintable(r.describe()));
        r = runCli(archive + QStringList{QStringLiteral("surveys")});
        QCOMPARE(r.out, QByteArray());
    }
}

void CliSyncTest::failuresAreNamed_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("password in the address") << "password" << 2 << "carries a password";
    QTest::newRow("no server there") << "unreachable" << 1 << "cannot be reached";
    QTest::newRow("a server that does not answer") << "silent" << 1 << "timeout expired";
    QTest::newRow("database missing") << "database" << 1 << "the database nosuchdb does not exist";
    QTest::newRow("login refused") << "login" << 1 << "refused the login";
    QTest::newRow("no permission") << "permission" << 1 << "no permission";
    QTest::newRow("made by a newer version") << "newer" << 1 << "newer version";
    QTest::newRow("not an address") << "garbage" << 2 << "not a team archive address";
}

void CliSyncTest::failuresAreNamed()
{
    QFETCH(QString, what);
    QFETCH(int, status);
    QFETCH(QString, message);
    QVERIFY(takeStock("one", "a"));
    const QString socket = m_server.socketDir();
    QString uri = m_uri;
    QString archive = laptop("a");
    if (what == u"password") {
        uri = QStringLiteral("postgresql://marvolex:s3cret@/team?host=%1").arg(socket);
    } else if (what == u"unreachable") {
        uri = QStringLiteral("postgresql:///team?host=%1").arg(m_dir->path());
    } else if (what == u"silent") {
        // Started with the test (initTestCase).
        QVERIFY(m_silentRun.valid());
        uri = m_silentUri;
        archive = stock("silent");
    } else if (what == u"database") {
        uri = QStringLiteral("postgresql:///nosuchdb?host=%1&user=marvolex").arg(socket);
    } else if (what == u"login") {
        QVERIFY(m_server.exec(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE nologin_ann")));
        uri = QStringLiteral("postgresql://nologin_ann@/postgres?host=%1").arg(socket);
    } else if (what == u"permission") {
        QVERIFY(m_server.exec(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE visitor LOGIN")));
        QVERIFY(m_server.exec(QStringLiteral("team%1").arg(m_databases), QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC")));
        uri = QStringLiteral("postgresql://visitor@/team%1?host=%2").arg(m_databases).arg(socket);
    } else if (what == u"newer") {
        Archive server;
        ARCHIVE_VERIFY(server.open(m_uri));
        QVERIFY(m_server.exec(QStringLiteral("team%1").arg(m_databases), QStringLiteral("UPDATE archive_info SET version = 99")));
    } else {
        uri = QStringLiteral("/tmp/not-a-server");
    }
    const QByteArray before = what == u"silent" ? m_silentBefore : contentOf(archive).surveys.keys().join(',');
    const CliResult r = what == u"silent" ? m_silentRun.get()
                                          : runCli({QStringLiteral("--archive"), archive, QStringLiteral("sync"), uri});
    QVERIFY2(r.status == status, qPrintable(r.describe()));
    const QString err = QString::fromLocal8Bit(r.err);
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY2(!err.contains(QStringLiteral("s3cret")), qPrintable(err));
    if (what == u"password") // the address as typed, its password as "***"
        QVERIFY2(err.contains(QStringLiteral("postgresql://marvolex:***@/team?host=")), qPrintable(err));
    if (what != u"garbage" && what != u"password")
        QVERIFY2(err.contains(u"team") || err.contains(u"nosuchdb") || err.contains(u"postgres"), qPrintable(err));
    // Given up after 10 s when the server does not answer; at once otherwise.
    QVERIFY2(r.ms < (what == u"silent" ? 30000 : 9000), qPrintable(r.describe()));
    if (what == u"silent")
        QVERIFY2(r.ms >= 9000, qPrintable(r.describe()));
    QCOMPARE(contentOf(archive).surveys.keys().join(','), before);
}

QTEST_GUILESS_MAIN(CliSyncTest)
#include "tst_cli_sync.moc"
