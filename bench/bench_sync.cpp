// The team archive on a real PostgreSQL server (a throw-away cluster started
// here, syncing to its disk as a real one does): the first sync of a laptop
// archive of 1,000 surveys to an empty server, a sync with nothing new, and
// the list of 100,000 surveys on the server found by a filter.
//
//   build/bench/bench_sync [--surveys N] [--server-surveys N] [--full]
//
// Aims: first sync of 1,000 surveys under 15 s; nothing new under 1 s;
// listing 100,000 surveys with a filter under 300 ms.

#include "benchsurveys.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/summary.h"
#include "archive/sync.h"
#include "pgcluster.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void report(const char *what, double value, const char *unit, double aim)
{
    std::printf("%-48s %10.1f %-3s (aim < %g) %s\n", what, value, unit, aim, value < aim ? "ok" : "OVER");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption surveysOption(QStringLiteral("surveys"), QStringLiteral("Surveys on the laptop."),
                                     QStringLiteral("N"), QStringLiteral("1000"));
    QCommandLineOption serverOption(QStringLiteral("server-surveys"), QStringLiteral("Surveys on the server to list."),
                                    QStringLiteral("N"), QStringLiteral("100000"));
    QCommandLineOption fullOption(QStringLiteral("full"), QStringLiteral("Every survey 240 lines (150 m at 0.5 m)."));
    parser.addOptions({surveysOption, serverOption, fullOption});
    parser.process(app);
    const int surveys = parser.value(surveysOption).toInt();
    const int serverSurveys = parser.value(serverOption).toInt();

    PgCluster cluster;
    if (!cluster.start(true)) {
        std::fprintf(stderr, "%s\n", qPrintable(cluster.error()));
        return 1;
    }
    const QString uri = cluster.createDatabase(QStringLiteral("team"));
    QTemporaryDir dir;
    Archive laptop;
    if (const auto opened = laptop.open(dir.filePath(QStringLiteral("laptop.sqlite"))); !opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error().sentence));
        return 1;
    }
    QSqlQuery(QSqlDatabase::database(laptop.connectionName())).exec(QStringLiteral("PRAGMA synchronous=OFF"));
    qint64 lines = 0;
    for (int n = 0; n < surveys; ++n) {
        const bool full = parser.isSet(fullOption);
        const Survey s = full ? generatedSurvey(n, "1500", "0") : generatedSurvey(n);
        lines += s.lines.size();
        if (const auto stored = SurveyStore(laptop).store(s); !stored) {
            std::fprintf(stderr, "%s\n", qPrintable(stored.error().sentence));
            return 1;
        }
    }
    QSqlQuery(QSqlDatabase::database(laptop.connectionName())).exec(QStringLiteral("PRAGMA synchronous=FULL"));
    std::printf("%d surveys (%lld reading lines) on the laptop\n", surveys, lines);

    Archive server;
    if (const auto opened = server.open(uri); !opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error().sentence));
        return 1;
    }
    QElapsedTimer t;
    t.start();
    auto result = syncArchives(laptop, server, {});
    if (!result) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error().sentence));
        return 1;
    }
    report(qPrintable(QStringLiteral("first sync of %1 surveys to an empty server (s)").arg(surveys)), ms(t) / 1000,
           "s", 15);
    std::printf("  (%s)\n", qPrintable(result->text()));
    t.restart();
    result = syncArchives(laptop, server, {});
    report("sync with nothing new (ms)", ms(t), "ms", 1000);
    std::printf("  (%s)\n", qPrintable(result ? result->text() : result.error().sentence));

    // The server grown to N surveys: the synced ones copied with new
    // fingerprints and tube names (the list reads the surveys table only).
    t.restart();
    QSqlQuery q(QSqlDatabase::database(server.connectionName()));
    const int copies = std::max(0, serverSurveys / std::max(1, surveys) - 1);
    if (!q.exec(QStringLiteral(
            "INSERT INTO surveys (fingerprint, block, client, site, tube, depth, step, guides, north, readout,"
            " survey_date, survey_time, sort_key, channel_lines, lines_expected, lines_needed, lines_read, complete,"
            " imported, last_downloaded_utc, download_count)"
            " SELECT sha256(fingerprint || int4send(g)), block, client, site, substr(tube, 1, 2) || to_char(g, 'FM00'),"
            " depth, step, guides, north, readout, survey_date, survey_time, sort_key, channel_lines, lines_expected,"
            " lines_needed, lines_read, complete, imported, last_downloaded_utc, download_count"
            " FROM surveys, generate_series(1, %1) g")
                    .arg(copies))
        || !q.exec(QStringLiteral("ANALYZE surveys"))) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return 1;
    }
    q.finish();
    std::printf("%d surveys on the server (filled in %.1f s)\n", SurveyStore(server).count().value_or(-1), ms(t) / 1000);
    t.restart();
    const int some = int(SurveyStore(server).list(QStringLiteral("site0042"))->size());
    report("list the server's surveys, filter by site (ms)", ms(t), "ms", 300);
    t.restart();
    const int few = int(SurveyStore(server).list(QStringLiteral("acme"))->size());
    report("list the server's surveys, filter by client (ms)", ms(t), "ms", 300);
    t.restart();
    {
        // What the window's model holds: the entries and their cells.
        QList<QStringList> cells;
        for (const ArchiveEntry &e : *SurveyStore(server).list(QStringLiteral("site0042")))
            cells << surveyListCells(e);
        report("window's list on the server, filtered, with its cells", ms(t), "ms", 300);
    }
    std::printf("  (%d by site, %d by client)\n", some, few);
    return 0;
}
