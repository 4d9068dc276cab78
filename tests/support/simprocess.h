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

    bool start(int timeoutMs = 30000);   // launches the simulator, reads the device path line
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
    bool waitForNote(const QString &note, int timeoutMs = 30000) const;

    // Opens the line itself, sends a marker and waits until the simulator
    // has logged it and the close that follows: by then it has logged
    // everything sent before. From here on log(), received(), commands() and
    // notes() show only what came before the latest marker, and never a
    // marker itself (its open, bytes, close and the unit's note about it are
    // left out), so a simulator may be marked again and again.
    // False when the marker did not show up.
    bool markLog(int timeoutMs = 30000);
    // The exit code after stop(); -1 while running or after a crash.
    int exitCode() const;
    // The simulator's process (to stop and continue it: a unit that hangs).
    qint64 processId() const { return m_process.processId(); }

private:
    QStringList allLogLines() const; // every whole line of the log file
    QStringList logLines() const;    // the lines shown: before the latest marker, markers left out

    QStringList m_args;
    qsizetype m_cut = -1;              // log lines up to the latest marker's close, once markLog() has run
    QList<qsizetype> m_markerLines;    // the markers' own lines: open, bytes, close
    QList<qsizetype> m_markerOpens;    // where each marker's open is noted
    QTemporaryDir m_dir;
    QString m_logPath;
    QString m_device;
    QProcess m_process;
    int m_exitCode = -1;
};

// What the program sent, asked only once a marker shows the simulator has
// logged everything before it: a check that nothing was sent then tests
// something. Empty when nothing was sent; when the marker does not show up, a
// text that says so (and fails any comparison with what was expected).
inline QByteArray receivedBeforeMark(SimProcess &sim)
{
    if (!sim.markLog())
        return QByteArrayLiteral("(the simulator did not log the marker)");
    return sim.received();
}

// The same, split as commands() splits it.
inline QList<QByteArray> commandsBeforeMark(SimProcess &sim)
{
    if (!sim.markLog())
        return {QByteArrayLiteral("(the simulator did not log the marker)")};
    return sim.commands();
}
