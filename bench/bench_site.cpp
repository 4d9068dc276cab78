// A site of 200 tubes surveyed 50 times each (30 m in half metres): the
// Tubes window opened and drawn, "marvolex-cli tubes" and
// "marvolex-cli publish" run on it.
//
//   build/bench/bench_site [--tubes N] [--surveys N] [--keep DIR]
//
// Aims: the Tubes window open under 1 s; tubes under 1 s; publish under 10 s.

#include "benchsurveys.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"
#include "ui/tubeswindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

// Survey n of tube t: a bending casing and a shear zone at 12 m that grows
// a little with every survey, faster in some tubes; a week apart.
Survey surveyOf(int t, int n)
{
    Survey s;
    s.block = 1 + n % 30;
    // Surveys fall a week apart from 6 January 2025, so survey n of every tube shares one date;
    // the date is written as ddMMyy.
    const QByteArray date = QDate(2025, 1, 6).addDays(7 * n).toString(QStringLiteral("ddMMyy")).toLatin1();
    static const char *const clients[] = {"ACME SP ", "GEO LAB ", "HYDRO CO", "ROADS   "};
    // t / 10 puts ten consecutive tubes on one site (tubes 0 to 9 on SITE0000), and clients cycle
    // over the four names by t % 4.
    setBenchHeader(s, {clients[t % 4], "SITE" + QByteArray::number(t / 10).rightJustified(4, '0'),
                       "T" + QByteArray::number(t).rightJustified(3, '0'), "0300", "0", "2", "+045", "01", date,
                       "100000"});
    for (SurveyLine &l : s.lines) {
        // Every tube and survey starts from the same depth profile, so only the terms below tell
        // surveys apart.
        int a = int(std::lround(2600 * std::sin(l.depth / 23.0) + 12 * l.depth));
        const int b = int(std::lround(-1800 * std::cos(l.depth / 17.0)));
        // Only lines down to 12 m drift, by n * (1 + t % 7) per survey: tube 6 gains 7 counts each
        // survey, tube 7 only 1.
        if (l.depth <= 12.0)
            a += n * (1 + t % 7);
        // Scatter in -2..2; for n = 1 and index 0 it is 7 % 5 - 2 = 0.
        a += (n * 7 + l.index * 13) % 5 - 2;
        // Only the first two of the eight values carry readings; the rest stay zero.
        l.raw = benchLineBytes({a, b, 0, 0, 0, 0, 0, 0});
    }
    // Taken from the clock, so this field differs from run to run.
    s.downloadedUtc = QDateTime::currentDateTimeUtc();
    return s;
}

void line(const char *what, qint64 ms, qint64 aim)
{
    // "ok" only when strictly under the aim; a time equal to it prints SLOW.
    std::printf("%-44s %6lld ms  (aim < %lld ms) %s\n", what, static_cast<long long>(ms),
                static_cast<long long>(aim), ms < aim ? "ok" : "SLOW");
}

// Times the child process from start to finish, launch included, and hands back its exit code
// through status.
qint64 runCli(const QStringList &args, int *status)
{
    QProcess cli;
    QElapsedTimer clock;
    clock.start();
    cli.start(QStringLiteral(MARVOLEX_CLI_PATH), args);
    // Waits up to ten minutes.
    cli.waitForFinished(600000);
    *status = cli.exitCode();
    return clock.elapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption tubesOption(QStringLiteral("tubes"), QStringLiteral("Tubes."), QStringLiteral("N"), QStringLiteral("200"));
    QCommandLineOption surveysOption(QStringLiteral("surveys"), QStringLiteral("Surveys a tube."), QStringLiteral("N"),
                                     QStringLiteral("50"));
    QCommandLineOption keepOption(QStringLiteral("keep"), QStringLiteral("Keep the archive and the site in DIR."),
                                  QStringLiteral("DIR"));
    parser.addOptions({tubesOption, surveysOption, keepOption});
    parser.addHelpOption();
    parser.process(app);
    const int tubes = parser.value(tubesOption).toInt();
    const int surveys = parser.value(surveysOption).toInt();

    QTemporaryDir temp;
    // Without --keep, everything goes in a temporary folder that QTemporaryDir removes when main
    // returns.
    const QString folder = parser.isSet(keepOption) ? parser.value(keepOption) : temp.path();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("site.sqlite"));
    // A kept folder may hold an earlier archive; removing it makes every run start from an empty
    // one.
    QFile::remove(path);
    Archive archive;
    if (const auto opened = archive.open(path); !opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error().sentence));
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    for (int t = 0; t < tubes; ++t) {
        // Store results are not checked; a failed store shows up later as a row count that does
        // not match.
        for (int n = 0; n < surveys; ++n)
            SurveyStore(archive).store(surveyOf(t, n));
        // A fresh survey 0 is built only for its tube key, so the settings land on the same tube
        // as the stored surveys.
        TubeSettingsStore(archive).setTubeSettings(TubeKey::of(surveyOf(t, 0)), {{QStringLiteral("k"), QStringLiteral("25000")},
                                                             {QStringLiteral("alert"), QStringLiteral("10")},
                                                             {QStringLiteral("alarm"), QStringLiteral("20")},
                                                             {QStringLiteral("interval"), QStringLiteral("7")}});
    }
    std::printf("archive of %d tubes x %d surveys made in %lld ms\n", tubes, surveys,
                static_cast<long long>(clock.elapsed()));

    SurveyStore(archive).list(); // the file in the page cache, as after the first look
    clock.restart();
    auto *w = new TubesWindow(archive, nullptr);
    w->resize(1200, 700);
    // The grab makes the window paint, so the timing covers drawing as well as opening.
    const QPixmap drawn = w->grab();
    line("Tubes window open and drawn", clock.elapsed(), 1000);
    const int rows = w->rowCount();
    delete w;

    int status = 0;
    line("marvolex-cli tubes", runCli({QStringLiteral("--archive"), path, QStringLiteral("tubes")}, &status), 1000);
    // Saved because the publish run below overwrites status.
    const int tubesStatus = status;
    const QString site = QDir(folder).filePath(QStringLiteral("site"));
    line("marvolex-cli publish", runCli({QStringLiteral("--archive"), path, QStringLiteral("publish"), site}, &status),
         10000);
    std::printf("rows %d, tubes exit status %d, publish exit status %d\n", rows, tubesStatus, status);
    // Fails on an empty grab, a row count other than the tube count, or a publish failure; the
    // tubes exit status is only printed.
    return drawn.isNull() || rows != tubes || status != 0 ? 1 : 0;
}
