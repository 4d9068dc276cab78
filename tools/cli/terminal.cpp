/*
 * Writes text to the standard streams in the local 8-bit encoding, asks yes/no questions, and
 * turns SIGINT and SIGTERM, or a Windows console event, into a stop of the event loop. The first
 * interrupt sets the flag and reaches requestStop on the main thread, through a pipe or a queued
 * call, which makes the event loop exit with 130. A second interrupt, or one while askYesNo waits,
 * ends the process at once. Commands poll interrupted() to wind down.
 */
#include "terminal.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <QSocketNotifier>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace terminal {

bool outBytes(const QByteArray &bytes)
{
    // Text from out() that is still buffered goes first, so it keeps its place before the bytes;
    // on Windows, binary mode stops newline bytes from becoming CRLF.
    std::fflush(stdout);
#ifdef Q_OS_WIN
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        && std::fflush(stdout) == 0;
}

namespace {

std::atomic<bool> g_interrupted{false};
// Set while a question waits for its answer: an interrupt then ends the
// process at once, there being no exchange to wind down.
std::atomic<bool> g_asking{false};

constexpr int interruptedStatus = 130;

void requestStop()
{
    g_interrupted = true;
    // Every wait of the session returns at once from now on; the running
    // operation closes the port and returns.
    QCoreApplication::exit(interruptedStatus);
}

#ifndef Q_OS_WIN
int g_pipe[2] = {-1, -1};

void onSignal(int)
{
    if (g_asking || g_interrupted) {
        static const char nl = '\n';
        [[maybe_unused]] auto r = ::write(STDERR_FILENO, &nl, 1);
        ::_exit(interruptedStatus);
    }
    g_interrupted = true;
    const char c = 1;
    // Only calls such as write() and _exit() may be made from a signal handler, so the handler
    // wakes the notifier through the pipe instead of touching Qt.
    [[maybe_unused]] auto r = ::write(g_pipe[1], &c, 1);
}
#else
BOOL WINAPI onConsoleEvent(DWORD)
{
    if (g_asking || g_interrupted)
        ::ExitProcess(interruptedStatus);
    g_interrupted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { requestStop(); },
                              Qt::QueuedConnection);
    return TRUE;
}
#endif

} // namespace

bool stdinIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stdin));
#else
    return ::isatty(STDIN_FILENO);
#endif
}

bool stderrIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr));
#else
    return ::isatty(STDERR_FILENO);
#endif
}

void err(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    // Flushed at once so that progress lines rewritten with \r show as they change; out() leaves
    // stdout buffered.
    std::fflush(stderr);
}

void out(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

bool askYesNo(const QString &question)
{
    std::fflush(stdout);
    err(question + QStringLiteral(" [y/N] "));
    g_asking = true;
    std::string line;
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        line.push_back(char(c));
    g_asking = false;
    // Anything but y or yes, ignoring case and surrounding blanks, counts as no, so an empty line
    // or end of input refuses. At end of input a newline keeps the next message off the prompt
    // line.
    if (c == EOF)
        err(QStringLiteral("\n"));
    const QString answer = QString::fromLocal8Bit(line.c_str()).trimmed().toLower();
    return answer == u"y" || answer == u"yes";
}

void catchInterrupts()
{
#ifdef Q_OS_WIN
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    // Without the pipe no handler is installed, and an interrupt keeps its default action.
    if (::pipe(g_pipe) != 0)
        return;
    for (int fd : g_pipe)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        char c;
        [[maybe_unused]] auto r = ::read(g_pipe[0], &c, 1);
        notifier->setEnabled(false);
        requestStop();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
#endif
}

bool interrupted()
{
    return g_interrupted;
}

} // namespace terminal
