/*
 * Runs the state-change command after changes to the archive, either for given tubes or for all of
 * them; alertEveryTube lists the archive's tube keys and passes them to alertStateChanges.
 */
#include "statealert.h"

#include "archivecommands.h"
#include "arguments.h"
#include "clioperator.h"
#include "commandtable.h"

#include "archive/archive.h"
#include "archive/statealerts.h"
#include "archive/tubeoverview.h"

void alertStateChanges(CliContext &c, Archive &archive, const QList<TubeKey> &tubes)
{
    // The --on-state-change option wins over the stored command; a command of only blanks, or a
    // closed archive, means no alert and no message.
    const QString command = c.args.onStateChange.isEmpty() ? storedAlertCommand() : c.args.onStateChange;
    if (command.trimmed().isEmpty() || !archive.isOpen())
        return;
    SettingsNotifiedStates notified;
    notifyStateChanges(archive, tubes, command, notified, [&c](const QString &message, bool isError) {
        if (isError)
            c.op.error(message);
        else
            c.op.inform(message);
    });
}

void alertEveryTube(CliContext &c, Archive &archive)
{
    const QString command = c.args.onStateChange.isEmpty() ? storedAlertCommand() : c.args.onStateChange;
    if (command.trimmed().isEmpty() || !archive.isOpen())
        return;
    const auto tubes = archiveTubes(archive, {});
    // A failing tube listing is reported, and no command runs for any tube.
    if (!tubes) {
        sayArchiveError(c.op, tubes.error());
        return;
    }
    QList<TubeKey> keys;
    for (const ArchiveTube &t : *tubes)
        keys << t.key;
    alertStateChanges(c, archive, keys);
}
