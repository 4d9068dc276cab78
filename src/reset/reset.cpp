#include "reset.h"

#include "core/blocknumber.h"
#include "core/manager.h"
#include "core/operator.h"
#include "headers/commands.h"
#include "headers/editorio.h"
#include "headers/headerfileerrors.h"
#include "headers/programming.h"

namespace {

using Wake = SerialSession::Wake;

constexpr int commandPause = 4; // ticks after each command of a reset

// Block n's default header into `workingHeader` and the editor's ten header
// fields, its block showing n; the channel values stay as they were.
// The fields come from the default itself rather than from what the header
// file gives back, so a file that could not be written (or read) never puts
// another header into the unit in place of the default.
void showDefault(Manager &m, int n, Fields which)
{
    m.editor.workingHeader = defaultHeader(n);
    m.editor.currentBlock = n;
    m.setField(EditorField::block, twoDigits(n));
    // The block shows n before its header fields change.
    m.session().processEvents();
    showWorkingHeader(m, which);
}

} // namespace

Outcome resetBlock(Manager &m)
{
    Manager::Exclusive guard(m);
    if (!guard)
        return Outcome::Busy;
    SerialSession &s = m.session();

    // only blocks 1 to 30 have a default header and an address
    const int n = checkedBlockNumber(m, EditorField::block);
    if (!n)
        return Outcome::BadInput;
    if (!m.op().confirm(text::memoryLost))
        return Outcome::Cancelled;

    // The PC's copy is reset first, so it is reset even when the unit is not
    // there. A header file that cannot be written is reported, and the unit
    // is reset all the same.
    if (!m.headerFile.write(n, defaultHeader(n)))
        reportHeaderFileUnwritable(m);
    s.begin(m.portNumber);
    showDefault(m, n, Fields::HeaderOnly);
    const std::optional<QByteArray> command = headerWriteCommand(m, n);
    if (!command) { // n was checked above: never so
        s.end();
        return Outcome::BadInput;
    }

    Wake wake = s.wakeUp();
    if (wake == Wake::NotConnected) {
        // Reported and closed; nothing but the wake-up reached the unit. The
        // fields keep block n's default header and `currentBlock` keeps naming
        // that block, so a later save stores them where they belong.
        m.setField(EditorField::block, twoDigits(1));
        return Outcome::NotConnected;
    }
    bool complete = s.sendIfReady(wake, *command, commandPause);

    wake = s.wakeUp();
    if (wake == Wake::NotConnected)
        return Outcome::NotConnected;
    complete = s.sendIfReady(wake, closingCommand, commandPause) && complete;

    s.end();
    return complete ? Outcome::Done : Outcome::Incomplete;
}

Outcome totalReset(Manager &m)
{
    Manager::Exclusive guard(m);
    if (!guard)
        return Outcome::Busy;
    SerialSession &s = m.session();

    if (!m.op().confirm(text::memoryLost))
        return Outcome::Cancelled;

    // All 30 records are reset before the unit is contacted.
    if (!writeDefaultHeaders(m))
        reportHeaderFileUnwritable(m);
    s.begin(m.portNumber);

    // Each block's default header is drawn and then sent. A silent unit
    // leaves the fields on block n's default header, `currentBlock` naming it.
    const HeaderRun run = programAllHeaders(m, commandPause, [&m](int n) {
        showDefault(m, n, Fields::HeaderOnly);
        return true;
    });
    if (run == HeaderRun::NotConnected)
        return Outcome::NotConnected;

    showDefault(m, 1, Fields::All);
    s.end();
    return run == HeaderRun::Complete ? Outcome::Done : Outcome::Incomplete;
}
