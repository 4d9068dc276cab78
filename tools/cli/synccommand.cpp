// marvolex-cli sync URI: the laptop's archive and the team archive.
#include "archivecommands.h"

#include "clioperator.h"
#include "commands.h"
#include "commandtable.h"
#include "arguments.h"
#include "terminal.h"
#include "statealert.h"

#include "archive/archive.h"
#include "archive/sync.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// A server whose process stopped keeps its connection open and answers
// nothing: no setting of the connection notices (the computer it runs on
// still acknowledges every packet). The sync tells the watch that it goes
// on after each step; when it has not for `limit`, the watch says so,
// naming the server, and ends the program: what was copied is whole on both
// sides (a batch per transaction), as after any cut.
class StallWatch
{
public:
    StallWatch(std::chrono::seconds limit, const QString &message) : m_limit(limit), m_message(message.toLocal8Bit())
    {
        m_thread = std::thread([this] { watch(); });
    }
    ~StallWatch()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void alive()
    {
        std::lock_guard lock(m_mutex);
        m_last = std::chrono::steady_clock::now();
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            const auto deadline = m_last + m_limit;
            if (m_wake.wait_until(lock, deadline, [this] { return m_done; }))
                return;
            if (std::chrono::steady_clock::now() >= m_last + m_limit) {
                std::fprintf(stderr, "\n%s\n", m_message.constData());
                std::fflush(stderr);
                std::_Exit(status::notConnected);
            }
        }
    }

    std::chrono::seconds m_limit;
    QByteArray m_message;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
    bool m_done = false;
    std::thread m_thread;
};

} // namespace

namespace cmd {

int sync(CliContext &c, const QStringList &args)
{
    if (!Archive::isServerAddress(args[0])) {
        c.op.error(QStringLiteral("Attention: \"%1\" is not a team archive address; write "
                                  "postgresql://[USER@][HOST][:PORT]/DATABASE")
                       .arg(args[0]));
        return status::badInput;
    }
    if (Archive::isServerAddress(archivePath(c))) {
        c.op.error(QStringLiteral("Attention: sync brings this computer's archive file and a team archive "
                                  "together; --archive names a server"));
        return status::badInput;
    }
    Archive local;
    if (!openArchive(c, local))
        return status::badInput;
    if (local.readOnly()) {
        c.op.error(QStringLiteral("Attention: %1: the archive file is read-only").arg(local.path()));
        return status::badInput;
    }
    Archive server;
    if (const auto opened = server.open(args[0]); !opened) {
        sayArchiveError(c.op, opened.error());
        return server.addressRefused() ? status::badInput : status::notConnected;
    }
    terminal::catchInterrupts();
    // Each step waits at most the server's statement limit for its answer.
    const int stallSeconds = qEnvironmentVariableIsSet("MARVOLEX_TEST_SERVER_STALL_S")
        ? qEnvironmentVariableIntValue("MARVOLEX_TEST_SERVER_STALL_S")
        : serverStatementSeconds + serverWaitSeconds;
    StallWatch watch(std::chrono::seconds(stallSeconds),
                     QStringLiteral("Attention: the server %1 did not answer for %2 s; the sync was given up "
                                    "(what was copied is kept, the next sync goes on)")
                         .arg(server.path())
                         .arg(stallSeconds));
    // On a terminal: "surveys done/total", one line rewriting itself.
    const bool show = !c.args.quiet && terminal::stderrIsTerminal();
    bool shown = false;
    const auto result = syncArchives(local, server,
                                     [&](int done, int total) {
                                         watch.alive();
                                         if (show && total > 0) {
                                             terminal::err(QStringLiteral("\rsurveys %1/%2").arg(done).arg(total));
                                             shown = true;
                                         }
                                         return !terminal::interrupted();
                                     });
    if (shown)
        terminal::err(QStringLiteral("\n"));
    if (!result) {
        sayArchiveError(c.op, result.error());
        return terminal::interrupted() ? status::interrupted : status::notConnected;
    }
    for (const QString &n : result->notes)
        c.op.error(QStringLiteral("Attention: ") + n);
    for (const QString &r : result->refused)
        c.op.error(QStringLiteral("Attention: ") + r);
    terminal::out(result->text() + u'\n');
    alertEveryTube(c, local);
    return status::done;
}

} // namespace cmd
