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
    if (!server.open(args[0])) {
        c.op.error(QStringLiteral("Attention: ") + server.error());
        return server.addressRefused() ? status::badInput : status::notConnected;
    }
    terminal::catchInterrupts();
    QString error;
    // On a terminal: "surveys done/total", one line rewriting itself.
    const bool show = !c.args.quiet && terminal::stderrIsTerminal();
    bool shown = false;
    const auto result = syncArchives(local, server,
                                     [&](int done, int total) {
                                         if (show && total > 0) {
                                             terminal::err(QStringLiteral("\rsurveys %1/%2").arg(done).arg(total));
                                             shown = true;
                                         }
                                         return !terminal::interrupted();
                                     },
                                     &error);
    if (shown)
        terminal::err(QStringLiteral("\n"));
    if (!result) {
        c.op.error(QStringLiteral("Attention: ") + error);
        return terminal::interrupted() ? status::interrupted : status::notConnected;
    }
    terminal::out(result->text() + u'\n');
    alertEveryTube(c, local);
    return status::done;
}

} // namespace cmd
