// Opens the "Survey" window of a 240-line survey (four guides, 150 m at half
// a metre, as the simulator's block 2) and draws it, then writes its PDF
// report, and prints how long each took.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_view [--runs N]
//
// Aim: the window opened and its plot drawn in under 200 ms; the report
// written in under 1 s.

#include "surveymaker.h"

#include "report/report.h"
#include "ui/depthchart.h"
#include "ui/surveyview.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("How many times (default 5)."),
                                  QStringLiteral("N"), QStringLiteral("5"));
    parser.addOption(runsOption);
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());

    Survey survey = makeSurvey("1500", "0", "4");
    setReading(survey, 225, 0, 12000);
    const Survey baseline = makeSurvey("1500", "0", "4");
    QTemporaryDir dir;

    std::printf("run  lines  view+plot ms  report ms  report bytes\n");
    for (int run = 1; run <= runs; ++run) {
        QElapsedTimer t;
        t.start();
        auto *view = new SurveyView(survey);
        view->setBaseline(baseline, 20000.0, QStringLiteral("Block 02"));
        view->show();
        // Drawn: the window's first paint done, the plot rendered into a pixmap.
        QCoreApplication::processEvents();
        const QPixmap plot = view->plot()->grab();
        const double viewMs = t.nsecsElapsed() / 1e6;

        t.restart();
        const QString path = dir.filePath(QStringLiteral("report%1.pdf").arg(run));
        ReportInput in = reportInput(survey);
        in.comparison = view->comparison();
        in.baselineText = QStringLiteral("Block 02");
        QString error;
        const bool ok = writeReportPdf(path, in, &error);
        const double reportMs = t.nsecsElapsed() / 1e6;
        std::printf("%3d  %5lld  %12.1f  %9.1f  %12lld%s\n", run, qint64(survey.linesRead()), viewMs, reportMs,
                    qint64(QFileInfo(path).size()), ok && !plot.isNull() ? "" : "  FAILED");
        delete view;
    }
    return 0;
}
