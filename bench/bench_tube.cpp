// A tube surveyed 500 times, 240 lines each: its history loaded from the
// archive and worked out, the Tube window opened and drawn, and
// "marvolex-cli history" run on it.
//
//   build/bench/bench_tube [--surveys N] [--keep DIR]
//
// Aims: loading and working out the history under 150 ms, with
// correct=ID:auto on every survey too; diagnosing one survey under 50 ms;
// the Tube window open and drawn under 500 ms; history under 300 ms.

#include "benchsurveys.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"
#include "archive/tubestore.h"
#include "survey/tubediagnosis.h"
#include "ui/tubewindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

// Survey n of the tube: 120 m in half metres, a bending casing, a shear zone
// at 40 m that grows a little every survey, a day apart.
Survey surveyOfTube(int n)
{
    Survey s;
    s.block = 1 + n % 30;
    const QByteArray date = QDate(2020, 1, 1).addDays(n).toString(QStringLiteral("ddMMyy")).toLatin1();
    setBenchHeader(s, {"ACME SP ", "NORTHDAM", "T12 ", "1200", "0", "2", "+045", "01", date, "100000"});
    for (SurveyLine &l : s.lines) {
        int a = int(std::lround(2600 * std::sin(l.depth / 23.0) + 12 * l.depth));
        int b = int(std::lround(-1800 * std::cos(l.depth / 17.0)));
        if (std::abs(l.depth - 40.0) < 0.01)
            a += n;
        a += (n * 7 + l.index * 13) % 5 - 2; // the probe's scatter
        l.raw = benchLineBytes({a + 14, b - 9, -a + 14, -b - 9, 0, 0, 0, 0});
    }
    s.downloadedUtc = QDateTime::currentDateTimeUtc();
    return s;
}

void line(const char *what, qint64 ms, qint64 aim)
{
    std::printf("%-44s %6lld ms  (aim < %lld ms) %s\n", what, static_cast<long long>(ms),
                static_cast<long long>(aim), ms < aim ? "ok" : "SLOW");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption surveysOption(QStringLiteral("surveys"), QStringLiteral("Surveys of the tube."),
                                     QStringLiteral("N"), QStringLiteral("500"));
    QCommandLineOption keepOption(QStringLiteral("keep"), QStringLiteral("Keep the archive in DIR."),
                                  QStringLiteral("DIR"));
    parser.addOptions({surveysOption, keepOption});
    parser.addHelpOption();
    parser.process(app);
    const int count = parser.value(surveysOption).toInt();

    QTemporaryDir temp;
    const QString folder = parser.isSet(keepOption) ? parser.value(keepOption) : temp.path();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("tube.sqlite"));
    QFile::remove(path);
    Archive archive;
    if (const auto opened = archive.open(path); !opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error().sentence));
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    for (int n = 0; n < count; ++n)
        last = SurveyStore(archive).store(surveyOfTube(n))->id;
    const TubeKey tube = TubeKey::of(surveyOfTube(0));
    TubeSettingsStore(archive).setTubeSettings(tube, {{QStringLiteral("k"), QStringLiteral("25000")},
                                   {QStringLiteral("alert"), QStringLiteral("5")},
                                   {QStringLiteral("stable"), QStringLiteral("100-120")}});
    std::printf("archive of %d surveys of 240 lines made in %lld ms\n", count,
                static_cast<long long>(clock.elapsed()));

    // Warm once (the file in the page cache, as after the first look), then measure.
    TubeStore(archive).tubeHistory(tube);
    clock.restart();
    const auto h = TubeStore(archive).tubeHistory(tube);
    line("history loaded and worked out", clock.elapsed(), 150);
    clock.restart();
    const auto surveys = TubeStore(archive).tubeSurveys(tube);
    const qint64 loading = clock.elapsed();
    clock.restart();
    tubeHistory(*surveys, *TubeSettingsStore(archive).tubeSettings(tube));
    std::printf("  of which loading %lld ms, working out %lld ms\n", static_cast<long long>(loading),
                static_cast<long long>(clock.elapsed()));
    if (!h || h->surveys.size() != count) {
        std::fprintf(stderr, "the history is not all there\n");
        return 1;
    }

    // Every survey corrected with the terms found significant.
    QList<TubeSettingsStore::TubeWrite> corrections;
    TubeKey of;
    for (const TubeSurveyResult &r : h->surveys)
        corrections << *TubeSettingsStore(archive).correctionWrite(r.id, CorrectionRequest{0, true}, &of);
    TubeSettingsStore(archive).setTubeSettings(tube, corrections);
    TubeStore(archive).tubeHistory(tube);
    clock.restart();
    const auto corrected = TubeStore(archive).tubeHistory(tube);
    line("history with correct=...:auto on every survey", clock.elapsed(), 150);
    if (!corrected || corrected->settings.corrections.size() != count) {
        std::fprintf(stderr, "the corrections are not all there\n");
        return 1;
    }
    const auto settings = TubeSettingsStore(archive).tubeSettings(tube);
    clock.restart();
    QString why;
    const auto d = diagnoseSurvey(*surveys, *settings, last, &why);
    line("diagnose worked out (surveys loaded)", clock.elapsed(), 50);
    if (!d) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    QProcess diagnose;
    clock.restart();
    diagnose.start(QStringLiteral(MARVOLEX_CLI_PATH), {QStringLiteral("--archive"), path, QStringLiteral("diagnose"),
                                                       QString::number(last), QStringLiteral("--json")});
    diagnose.waitForFinished(60000);
    std::printf("  marvolex-cli diagnose, the process whole: %lld ms\n", static_cast<long long>(clock.elapsed()));

    clock.restart();
    TubeWindow *w = openTubeWindow(archive, last, nullptr, nullptr);
    w->resize(1200, 800);
    const QPixmap drawn = w->grab();
    line("Tube window open and drawn", clock.elapsed(), 500);
    delete w;

    QProcess cli;
    clock.restart();
    cli.start(QStringLiteral(MARVOLEX_CLI_PATH),
              {QStringLiteral("--archive"), path, QStringLiteral("history"), QString::number(last)});
    cli.waitForFinished(60000);
    line("marvolex-cli history", clock.elapsed(), 300);
    return drawn.isNull() ? 1 : 0;
}
