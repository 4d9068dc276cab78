// marvolex-sim: a marvoLEX readout unit on a pseudo-terminal, for trying the
// program without the instrument and for testing it against faults.
#include "bytelog.h"
#include "lineserver.h"
#include "options.h"
#include "pty.h"
#include "surveys.h"
#include "unit.h"
#include "unitclock.h"
#include "unitmemory.h"

#include <QFileInfo>

#include <csignal>
#include <cstdio>

namespace {

// Set by the signal handler and read by LineServer::run at the top of each loop.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

// Blocks the stop signals except while waiting in ppoll, so that a signal
// can never slip in between the check and the wait. Returns the wait mask.
sigset_t installStopSignals()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stopSignals, s);
    sigset_t previous;
    // The stop signals are blocked from here on; the previous mask is kept as the base of the wait
    // mask.
    sigprocmask(SIG_BLOCK, &stopSignals, &previous);
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &action, nullptr);
    // With SIGPIPE ignored, a write to a closed descriptor returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    // The previous mask without the stop signals is the one ppoll installs, so these signals only
    // arrive while the loop waits.
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigdelset(&previous, s);
    return previous;
}

int fail(const QString &message, int code)
{
    std::fprintf(stderr, "marvolex-sim: %s\n", qPrintable(message));
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    // Done before anything else, so a stop signal during start-up stays pending and ends the first
    // ppoll.
    const sigset_t waitMask = installStopSignals();

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    SimOptions options;
    QString error;
    switch (parseOptions(arguments, &options, &error)) {
    case ParseOutcome::Help:
        std::fputs(qPrintable(helpText()), stdout);
        return 0;
    case ParseOutcome::Error:
        return fail(error + QStringLiteral("\nTry 'marvolex-sim --help'."), 2);
    case ParseOutcome::Run:
        break;
    }

    UnitMemory memory;
    // An existing --memory file is loaded as it is; otherwise the memory is filled and, when
    // --memory names a file, saved there.
    if (!options.memoryPath.isEmpty() && QFileInfo::exists(options.memoryPath)) {
        if (!memory.load(options.memoryPath, &error))
            return fail(error, 2);
    } else {
        // With no --bias-shift-survey given, the default is survey 3 when the series has at least
        // 3 surveys, else 0: --tube-series 2 gives 0.
        if (options.tubeSeries > 0)
            fillTubeSeries(&memory, options.tubeSeries, options.shearDepth,
                           {.biasShiftSurvey = options.biasShiftSurvey >= 0 ? options.biasShiftSurvey
                                                                           : (options.tubeSeries >= 3 ? 3 : 0),
                            .sensitivitySurvey = options.sensitivitySurvey,
                            .sensitivityPercent = options.sensitivityPercent,
                            .rotationSurvey = options.rotationSurvey,
                            .rotationDegrees = options.rotationDegrees,
                            .depthShiftSurvey = options.depthShiftSurvey,
                            .depthShiftMm = options.depthShiftMm});
        else
            fillStartSurveys(&memory);
        if (!options.memoryPath.isEmpty() && !memory.save(options.memoryPath, &error))
            return fail(error, 2);
    }

    ByteLog log;
    if (!options.logPath.isEmpty() && !log.open(options.logPath, &error))
        return fail(error, 2);

    PseudoTerminal line;
    if (!line.open(&error))
        return fail(error, 1);
    if (!options.linkPath.isEmpty() && !line.makeLink(options.linkPath, &error))
        return fail(error, 2);

    UnitClock clock(options.clockStart);
    // Called each time the unit changes its memory. A failed save is only reported on standard
    // error; the simulator keeps running.
    LineServer server(&line, &log, options.pace, [&] {
        QString saveError;
        if (!options.memoryPath.isEmpty() && !memory.save(options.memoryPath, &saveError))
            std::fprintf(stderr, "marvolex-sim: %s\n", qPrintable(saveError));
    });
    Unit unit(&memory, &clock, options, &server);
    server.setUnit(&unit);

    // The device path is the first line of standard output, flushed at once so that a process
    // reading the pipe sees it before the server starts.
    std::printf("%s\n", qPrintable(line.devicePath()));
    std::fflush(stdout);

    server.run(&stopRequested, &waitMask);
    // Reached once a stop signal has ended run; the link is removed and the exit status is 0.
    line.removeLink();
    return 0;
}
