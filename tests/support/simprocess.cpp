/*
 * Runs the simulator as a child process, learns its pseudo-terminal from the first line it prints,
 * and answers every question by re-reading its log file, so results grow as the simulator writes.
 * log(), received(), sent(), commands() and notes() all go through logLines(), so they share one
 * view of the log. markLog() sends a marker over the line itself and records where its open, bytes
 * and close were logged. From then on logLines() cuts the log after the latest marker's close and
 * leaves out every marker's lines.
 */
#include "simprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

SimProcess::SimProcess(const QStringList &extraArgs)
    : m_args(extraArgs), m_logPath(m_dir.filePath(QStringLiteral("sim.log")))
{
}

SimProcess::~SimProcess()
{
    stop();
}

bool SimProcess::start(int timeoutMs)
{
    m_process.setProgram(QStringLiteral(MARVOLEX_SIM_PATH));
    m_process.setArguments(m_args + QStringList{QStringLiteral("--log"), m_logPath});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // PR_SET_PDEATHSIG makes the kernel send the child SIGTERM when the test process dies, so no
    // simulator outlives a killed test.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    // A second wait of up to timeoutMs for the device line; a child that exits before printing it
    // makes start() fail.
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_process.canReadLine()) {
        if (m_process.state() != QProcess::Running || deadline.hasExpired())
            return false;
        // qMax keeps each wait at least 1 ms, so an almost expired deadline still polls once
        // before the loop checks it again.
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    return !m_device.isEmpty();
}

QString SimProcess::device() const
{
    return m_device;
}

QStringList SimProcess::allLogLines() const
{
    QFile file(m_logPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    // Only whole lines: the simulator may be writing the last one right now.
    for (const QByteArray &line : file.readAll().split('\n'))
        lines << QString::fromUtf8(line);
    // Splitting on '\n' leaves one piece after the last newline, which is either empty or the line
    // still being written. For example "a\nb\nc" keeps a and b, and an empty file gives an empty
    // list.
    lines.removeLast();
    return lines;
}

// What the unit notes when a marker reaches it: it is asleep and takes the
// marker for bytes without a wake-up, or it is awake and ignores the command.
static bool isMarkerEcho(const QString &line)
{
    static const QRegularExpression echo(
        QStringLiteral(R"( NOTE ignored (\d+ bytes \(no wake-up\)|.*#MARK#)$)"));
    return echo.match(line).hasMatch();
}

QStringList SimProcess::logLines() const
{
    QStringList lines = allLogLines();
    if (m_cut < 0)
        return lines;
    // Leave out every marker: its open, its bytes, its close and what the
    // unit noted about it (that may come a little later).
    QSet<qsizetype> markerLines(m_markerLines.cbegin(), m_markerLines.cend());
    // Each marker claims the first later echo not already claimed, so two markers never take the
    // same note. The search runs to the file's end because the echo may be logged after the close.
    for (qsizetype open : m_markerOpens) {
        for (qsizetype i = open + 1; i < lines.size(); ++i) {
            if (!markerLines.contains(i) && isMarkerEcho(lines[i])) {
                markerLines.insert(i);
                break;
            }
        }
    }
    QStringList kept;
    // Lines from m_cut on are dropped, so later traffic stays hidden until the next marker.
    for (qsizetype i = 0; i < qMin(m_cut, lines.size()); ++i)
        if (!markerLines.contains(i))
            kept << lines[i];
    return kept;
}

QList<SimLogEntry> SimProcess::log() const
{
    QList<SimLogEntry> entries;
    for (const QString &line : logLines()) {
        const QStringList fields = line.split(u' ');
        if (fields.size() < 2 || (fields[1] != u"RX" && fields[1] != u"TX"))
            continue;
        // A line reads "ms direction hex...", so "1520 RX 7D 0D" gives ms 1520, fromPc true and
        // two bytes. Lines without RX or TX as their second field are skipped.
        SimLogEntry entry{fields[0].toLongLong(), fields[1] == u"RX", {}};
        for (qsizetype i = 2; i < fields.size(); ++i)
            entry.bytes.append(char(fields[i].toInt(nullptr, 16)));
        entries << entry;
    }
    return entries;
}

QByteArray SimProcess::received() const
{
    QByteArray all;
    for (const SimLogEntry &e : log())
        if (e.fromPc)
            all += e.bytes;
    return all;
}

QByteArray SimProcess::sent() const
{
    QByteArray all;
    for (const SimLogEntry &e : log())
        if (!e.fromPc)
            all += e.bytes;
    return all;
}

QList<QByteArray> SimProcess::commands() const
{
    QList<QByteArray> split;
    QByteArray current;
    for (char c : received()) {
        // "}" stands alone only between commands; inside one it is an ordinary byte. For example
        // "}}R\r}" gives "}", "}", "R\r", "}".
        if (c == '}' && current.isEmpty()) {
            split << QByteArray(1, c);
            continue;
        }
        current.append(c);
        if (c == '\r') {
            split << current;
            current.clear();
        }
    }
    // Bytes after the last CR are kept as a final, unterminated entry.
    if (!current.isEmpty())
        split << current;
    return split;
}

QString SimProcess::memoryFile() const
{
    for (qsizetype i = 0; i < m_args.size(); ++i) {
        // Both "--memory PATH" and "--memory=PATH" are accepted, and the first one found wins;
        // mid(9) skips the nine characters of "--memory=".
        if (m_args[i] == u"--memory" && i + 1 < m_args.size())
            return m_args[i + 1];
        if (m_args[i].startsWith(u"--memory="))
            return m_args[i].mid(9);
    }
    return {};
}

QStringList SimProcess::notes() const
{
    QStringList result;
    for (const QString &line : logLines()) {
        const qsizetype at = line.indexOf(u" NOTE ");
        // at > 0 requires a timestamp before " NOTE "; the note is the text after those six
        // characters.
        if (at > 0)
            result << line.mid(at + 6);
    }
    return result;
}

bool SimProcess::waitForNote(const QString &note, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return notes().contains(note); }, timeoutMs);
}

bool SimProcess::markLog(int timeoutMs)
{
    static const QByteArray marker = QByteArrayLiteral("#MARK#\r");
    const QString markerHex = QString::fromLatin1(marker.toHex(' ').toUpper());
    // A second open of the line, so the simulator logs a "port opened" note and then the marker as
    // RX lines; O_NOCTTY keeps the terminal from becoming this process's controlling one.
    const int fd = ::open(m_device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, marker.constData(), size_t(marker.size())) == marker.size();
    // Where the marker's bytes are logged: the open that carried it is
    // noted just before them. Earlier markers are already accounted for.
    const qsizetype searchFrom = m_markerLines.isEmpty() ? 0 : m_markerLines.last() + 1;
    qsizetype open = -1;
    qsizetype lastRx = -1;
    // Scans back to searchFrom and joins adjacent RX lines into one hex string in log order. A run
    // that starts with the marker and directly follows "port opened" gives the open and the run's
    // last RX line; any other line resets the run.
    const bool seen = written && QTest::qWaitFor([&] {
        const QStringList lines = allLogLines();
        QString rx;
        qsizetype rxEnd = -1;
        for (qsizetype i = lines.size() - 1; i >= searchFrom; --i) {
            const QStringList f = lines[i].split(u' ');
            if (f.size() > 2 && f[1] == u"RX") {
                rx = lines[i].section(u' ', 2) + (rx.isEmpty() ? QString() : u' ' + rx);
                if (rxEnd < 0)
                    rxEnd = i;
            } else if (!rx.isEmpty() && lines[i].endsWith(u" NOTE port opened")) {
                if (rx.startsWith(markerHex)) {
                    open = i;
                    lastRx = rxEnd;
                    return true;
                }
                rx.clear();
                rxEnd = -1;
            } else {
                rx.clear();
                rxEnd = -1;
            }
        }
        return false;
    }, timeoutMs);
    ::close(fd);
    if (!seen)
        return false;
    // The marker's close ends it: whatever comes later is the next run's.
    qsizetype closed = -1;
    const bool closeSeen = QTest::qWaitFor([&] {
        const QStringList lines = allLogLines();
        // The close note is looked for only after the marker's bytes, so an earlier close is never
        // taken for it.
        for (qsizetype i = lastRx + 1; i < lines.size(); ++i) {
            if (lines[i].endsWith(u" NOTE port closed")) {
                closed = i;
                return true;
            }
        }
        return false;
    }, timeoutMs);
    if (!closeSeen)
        return false;
    // The open, every RX line and the close are hidden from now on, and the cut moves just past
    // the close.
    m_markerOpens << open;
    for (qsizetype i = open; i <= lastRx; ++i)
        m_markerLines << i;
    m_markerLines << closed;
    m_cut = closed + 1;
    return true;
}

int SimProcess::exitCode() const
{
    return m_exitCode;
}

void SimProcess::stop()
{
    // Returns early when not running, so the destructor after an explicit stop() keeps the exit
    // code already taken.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // A process ended by a signal it does not catch counts as a crash in QProcess, which gives -1.
    m_exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}
