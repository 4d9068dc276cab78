// Downloads the simulator's 240-line survey (block 2) over a pseudo-terminal
// paced at 9600 baud and prints how long it took against the time the bytes
// exchanged need on the line (10 bits a byte), and the CPU time used.
//
//   build/bench/bench_download [--block N] [--runs N]
//
// Aim: ratio at most 1.05, CPU at most 2 % of the elapsed time (the README
// has the latest figures and what keeps them above that here).

#include "rig.h"
#include "simprocess.h"

#include "download/download.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <QFile>

#include <sys/resource.h>

namespace {

// The CPU time of the whole process. On Linux the scheduler's own count
// (nanoseconds, every thread) is taken: getrusage charges whole clock ticks
// to a process that wakes often and briefly, and counts several times what
// it used.
double cpuSeconds()
{
#ifdef Q_OS_LINUX
    QFile stat(QStringLiteral("/proc/self/schedstat"));
    if (stat.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const double ns = stat.readAll().split(' ').value(0).toDouble(&ok);
        if (ok)
            return ns / 1e9;
    }
#endif
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

struct Run
{
    bool ok = false;
    double elapsed = 0, line = 0, cpu = 0;
    qsizetype bytes = 0;
    int lines = 0;
};

Run runOnce(int block)
{
    Run r;
    SimProcess sim({QStringLiteral("--pace")});
    if (!sim.start()) {
        std::fprintf(stderr, "bench_download: the simulator did not start\n");
        return r;
    }
    Rig rig(sim.device());
    rig.m.setField(EditorField::downloadBlock, twoDigits(block));

    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    const DownloadReport report = downloadData(rig.m);
    r.elapsed = double(clock.nsecsElapsed()) / 1e9;
    r.cpu = cpuSeconds() - cpuBefore;

    r.ok = report.outcome == Outcome::Done;
    r.lines = report.readingLines;
    r.bytes = sim.received().size() + sim.sent().size();
    r.line = double(r.bytes) * 10.0 / 9600.0;
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption blockOption(QStringLiteral("block"), QStringLiteral("Block to download (default 2)."),
                                         QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Downloads to time (default 3)."),
                                        QStringLiteral("N"), QStringLiteral("3"));
    parser.addOptions({blockOption, runsOption});
    parser.process(app);
    const int block = parser.value(blockOption).toInt();
    const int runs = qMax(1, parser.value(runsOption).toInt());

    std::printf("block %d at 9600 baud (simulator --pace), %d runs\n", block, runs);
    std::printf("%4s %6s %8s %10s %10s %7s %9s %6s\n", "run", "lines", "bytes", "elapsed s", "line s",
                "ratio", "CPU s", "CPU %");
    bool allOk = true;
    for (int i = 1; i <= runs; ++i) {
        const Run r = runOnce(block);
        allOk = allOk && r.ok;
        std::printf("%4d %6d %8lld %10.3f %10.3f %7.3f %9.3f %5.1f%%%s\n", i, r.lines, qlonglong(r.bytes),
                    r.elapsed, r.line, r.elapsed / r.line, r.cpu, 100.0 * r.cpu / r.elapsed,
                    r.ok ? "" : "  (download incomplete)");
    }
    return allOk ? 0 : 1;
}
