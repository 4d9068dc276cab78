// The survey archive under load: an archive of 10,000 generated surveys is
// listed and filtered, a 240-line survey stored, 1,000 sets of export files
// imported, and the Surveys window opened on it, scrolled to its end.
//
//   build/bench/bench_archive [--surveys N] [--imports N] [--keep DIR]
//
// Aims: list and filter under 200 ms; one 240-line survey stored under 50 ms;
// 1,000 imports under 20 s; the window with the archive open under 150 MB
// resident.

#include "benchsurveys.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/exportsurvey.h"
#include "archive/importfiles.h"
#include "archive/summary.h"
#include "core/operator.h"
#include "ui/surveyswindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>

namespace {

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

class SilentOperator : public Operator
{
public:
    void alert(const QString &t) override { std::fprintf(stderr, "alert: %s\n", qPrintable(t)); }
    void notice(const QString &) override {}
    bool confirm(const QString &) override { return false; }
    void setBusy(bool) override {}
};

void report(const char *what, double value, const char *unit, double aim)
{
    std::printf("%-44s %10.1f %-3s (aim < %g) %s\n", what, value, unit, aim, value < aim ? "ok" : "OVER");
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption surveysOption(QStringLiteral("surveys"), QStringLiteral("Surveys in the archive."),
                                     QStringLiteral("N"), QStringLiteral("10000"));
    QCommandLineOption importsOption(QStringLiteral("imports"), QStringLiteral("Export sets to import."),
                                     QStringLiteral("N"), QStringLiteral("1000"));
    parser.addOptions({surveysOption, importsOption});
    parser.process(app);
    const int surveys = parser.value(surveysOption).toInt();
    const int imports = parser.value(importsOption).toInt();

    QTemporaryDir dir;
    Archive archive;
    if (const auto opened = archive.open(dir.filePath(QStringLiteral("surveys.sqlite"))); !opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error().sentence));
        return 1;
    }

    // Filling is not measured: it need not wait for the disk.
    QSqlQuery(QSqlDatabase::database(archive.connectionName())).exec(QStringLiteral("PRAGMA synchronous=OFF"));
    QElapsedTimer t;
    t.start();
    for (int n = 0; n < surveys; ++n) {
        if (const auto stored = SurveyStore(archive).store(generatedSurvey(n)); !stored) {
            std::fprintf(stderr, "%s\n", qPrintable(stored.error().sentence));
            return 1;
        }
    }
    std::printf("%d surveys generated and stored in %.1f s (%.2f ms each)\n", surveys, ms(t) / 1000,
                ms(t) / qMax(1, surveys));
    QSqlQuery(QSqlDatabase::database(archive.connectionName())).exec(QStringLiteral("PRAGMA synchronous=FULL"));

    // Listing and filtering, as the command line and the window do.
    t.restart();
    const int all = int(SurveyStore(archive).list()->size());
    report("list all surveys (ms)", ms(t), "ms", 200);
    t.restart();
    const int some = int(SurveyStore(archive).list(QStringLiteral("site0042"))->size());
    report("filter by site (ms)", ms(t), "ms", 200);
    t.restart();
    const int few = int(SurveyStore(archive).list(QStringLiteral("T12"))->size());
    report("filter by tube (ms)", ms(t), "ms", 200);
    t.restart();
    {
        // What the window's model holds: the entries and their cells.
        QList<QStringList> cells;
        for (const ArchiveEntry &e : *SurveyStore(archive).list(QStringLiteral("acme")))
            cells << surveyListCells(e);
        report("window's list, filtered, with its cells", ms(t), "ms", 200);
    }
    std::printf("  (%d listed, %d by site, %d by tube)\n", all, some, few);

    // One 240-line survey, stored again and again (each one new).
    QList<double> times;
    for (int i = 0; i < 21; ++i) {
        const Survey s = generatedSurvey(surveys + i, "1500");
        t.restart();
        if (!SurveyStore(archive).store(s))
            return 1;
        times << ms(t);
    }
    std::sort(times.begin(), times.end());
    report("store one 240-line survey, median of 21 (ms)", times[times.size() / 2], "ms", 50);

    // Export sets written by the program, then imported.
    const QString folder = dir.filePath(QStringLiteral("imports"));
    for (int i = 0; i < imports; ++i) {
        const QString sub = QDir(folder).filePath(QStringLiteral("%1").arg(i / 50));
        QDir().mkpath(sub);
        Survey s = generatedSurvey(surveys + 100 + i);
        s.header.fields[BlockHeader::tubeNo] = QByteArray::number(i % 10000).rightJustified(4, '0');
        if (const auto written = writeExportFiles(s, sub); !written) {
            std::fprintf(stderr, "%s\n", qPrintable(written.error().sentence));
            return 1;
        }
    }
    t.restart();
    QStringList problems;
    int imported = 0;
    for (const QString &set : findExportSets({folder}, &problems)) {
        const auto s = readExportFiles(set);
        if (!s) {
            std::fprintf(stderr, "%s\n", qPrintable(s.error().sentence));
            continue;
        }
        if (const auto stored = SurveyStore(archive).store(*s))
            ++imported;
        else
            std::fprintf(stderr, "%s\n", qPrintable(stored.error().sentence));
    }
    report(qPrintable(QStringLiteral("import %1 export sets (s)").arg(imports)), ms(t) / 1000, "s", 20);
    std::printf("  (%d imported)\n", imported);

    // The window on that archive, every row fetched.
    SilentOperator op;
    {
        SurveysWindow window(archive, op);
        window.show();
        auto *grid = window.findChild<QTableView *>();
        auto *model = grid->model();
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        grid->scrollToBottom();
        QApplication::processEvents();
        std::printf("  (%d rows in the window)\n", model->rowCount());
        report("resident with the Surveys window open (MB)", double(residentKb()) / 1024, "MB", 150);
    }
    return 0;
}
