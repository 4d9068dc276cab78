#pragma once

// marvolex-cli as a separate process: its exit status, its two output
// streams, how long it took.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <unistd.h>

// marvolex-cli keeps every download in the survey archive of the per-user
// data folder: the tests' programs get a data folder of their own.
inline const bool cliDataFolderIsolated = [] {
    static QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    return true;
}();

struct CliResult
{
    int status = -1;        // -1: crashed or did not end in time
    QByteArray out;
    QByteArray err;
    qint64 ms = 0;

    QString describe() const
    {
        return QStringLiteral("status %1 after %2 ms\n--- stdout:\n%3--- stderr:\n%4")
            .arg(status).arg(ms).arg(QString::fromLocal8Bit(out), QString::fromLocal8Bit(err));
    }
};

// Runs marvolex-cli with `args`; standard input is a pipe holding `input`
// (then closed), so the program sees no terminal.
inline CliResult runCli(const QStringList &args, const QByteArray &input = {},
                        const QString &workDir = {}, int timeoutMs = 60000)
{
    QProcess p;
    p.setProgram(QStringLiteral(MARVOLEX_CLI_PATH));
    p.setArguments(args);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    QElapsedTimer clock;
    clock.start();
    p.start();
    CliResult r;
    if (!p.waitForStarted(5000))
        return r;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.ms = clock.elapsed();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    if (p.exitStatus() == QProcess::NormalExit)
        r.status = p.exitCode();
    return r;
}

// Runs marvolex-cli with standard input and standard error on a terminal (a
// pseudo-terminal whose other end the test holds) and standard output on a
// pipe. `answer` is typed once the program has written `prompt`.
struct TerminalRun
{
    CliResult result;
    QByteArray screen; // everything written to the terminal
};

inline TerminalRun runCliOnTerminal(const QStringList &args, const QByteArray &prompt = {},
                                    const QByteArray &answer = {}, int timeoutMs = 60000)
{
    TerminalRun run;
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return run;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    QProcess p;
    p.setProgram(QStringLiteral(MARVOLEX_CLI_PATH));
    p.setArguments(args);
    p.setChildProcessModifier([slave, master] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(slave, STDIN_FILENO);
        ::dup2(slave, STDERR_FILENO);
        ::close(slave);
        ::close(master);
    });
    QElapsedTimer clock;
    clock.start();
    p.start();
    ::close(slave);
    if (!p.waitForStarted(5000)) {
        ::close(master);
        return run;
    }
    bool answered = prompt.isEmpty();
    auto drain = [&] {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(master, buf, sizeof buf)) > 0)
            run.screen.append(buf, n);
        if (!answered && run.screen.contains(prompt)) {
            answered = true;
            [[maybe_unused]] auto w = ::write(master, answer.constData(), size_t(answer.size()));
        }
    };
    while (p.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs) {
        p.waitForFinished(20);
        drain();
    }
    drain();
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    }
    ::close(master);
    run.result.ms = clock.elapsed();
    run.result.out = p.readAllStandardOutput();
    run.result.err = run.screen;
    if (p.exitStatus() == QProcess::NormalExit)
        run.result.status = p.exitCode();
    return run;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
