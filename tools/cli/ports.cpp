// `marvolex-cli ports`: the serial ports this computer reports, as the
// window's "Assign…" lists them.
#include "commands.h"
#include "terminal.h"

#include "link/portlist.h"

int cmd::ports(CliContext &, const QStringList &)
{
    terminal::out(portTable(availablePortEntries()));
    return status::done;
}
