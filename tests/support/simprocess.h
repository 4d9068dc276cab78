#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <type_traits>

// The simulator's arguments, given as a list or one by one.
inline QStringList simArgs() { return {}; }
inline QStringList simArgs(const QStringList &args) { return args; }
template<typename First, typename... More>
    requires std::is_convertible_v<First, QString>
QStringList simArgs(const First &first, const More &...more)
{
    return QStringList{QString(first), QString(more)...};
}

// Starts a simulator with the given arguments and fails the current test when
// it does not: START_SIM(sim), START_SIM(sim, "--pace"), START_SIM(sim, list).
#define START_SIM(var, ...)                                                 \
    SimProcess var{simArgs(__VA_ARGS__)};                                   \
    QVERIFY2(var.start(), "the simulator did not start");

// One chunk of bytes on the line, as the simulator logged it.
struct SimLogEntry {
    qint64 ms;         // milliseconds since the simulator started
    bool fromPc;       // true: the PC sent it (RX); false: the unit sent it (TX)
    QByteArray bytes;
};

// marvolex-sim as a child process on its own pseudo-terminal, with a byte log
// in a temporary folder. The simulator ends with the test (SIGTERM in the
// destructor, and it is told to stop should the test process die).
class SimProcess {
public:
    explicit SimProcess(const QStringList &extraArgs = {});  // always adds --log <temp file>
    ~SimProcess();                      // SIGTERM, wait
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    bool start(int timeoutMs = 5000);   // launches the simulator, reads the device path line
    QString device() const;             // the pseudo-terminal to open
    QList<SimLogEntry> log() const;     // parsed log so far
    QByteArray received() const;        // all bytes the PC sent, concatenated
    QByteArray sent() const;            // all bytes the simulator sent, concatenated
    QList<QByteArray> commands() const; // what the PC sent, split into "}" wake-ups and CR-terminated commands (CR included)
    QString memoryFile() const;         // if started with --memory
    void stop();

    // What the unit did, in order ("wake", "read 00000", "header 04",
    // "closing", "port opened", ...): the NOTE lines of the log.
    QStringList notes() const;
    // Waits, running the event loop, until a note equal to `note` is logged.
    bool waitForNote(const QString &note, int timeoutMs = 5000) const;

    // Opens the line itself, sends a marker and waits until the simulator
    // has logged it: by then it has logged everything sent before. From
    // here on log(), received(), commands() and notes() show only what came
    // before the marker (the marker's own open included, it is left out).
    // False when the marker did not show up.
    bool markLog(int timeoutMs = 5000);
    // The exit code after stop(); -1 while running or after a crash.
    int exitCode() const;

private:
    QStringList logLines() const;

    QStringList m_args;
    qsizetype m_cut = -1; // log lines before the marker, once markLog() has run
    QTemporaryDir m_dir;
    QString m_logPath;
    QString m_device;
    QProcess m_process;
    int m_exitCode = -1;
};
