#include "reset.h"

#include "core/blocknumber.h"
#include "core/manager.h"
#include "core/operator.h"
#include "headers/commands.h"
#include "headers/editorio.h"
#include "headers/headerfileerrors.h"

namespace {

using Wake = SerialSession::Wake;

constexpr int commandPause = 4; // ticks after each command of a reset

// Block n's default header into `workingHeader` and the eleven boxes of the ten
// header fields, Text2 showing n; the channel boxes keep what they showed.
// The boxes come from the default itself rather than from what the header
// file gives back, so a file that could not be written (or read) never puts
// another header into the unit in place of the default.
void showDefault(Manager &m, int n, Fields which)
{
    m.workingHeader = defaultHeader(n);
    m.currentBlock = n;
    m.setBox(Box::Text2, twoDigits(n));
    // Text2 shows block n before its header boxes change.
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
    const int n = checkedBlockNumber(m, Box::Text2);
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
    const QByteArray command = *headerWriteCommand(m, n);

    Wake wake = s.wakeUp();
    if (wake == Wake::NotConnected) {
        // Reported and closed; nothing but the wake-up reached the unit. The
        // boxes keep block n's default header and `currentBlock` keeps naming
        // that block, so a later save stores them where they belong.
        m.setBox(Box::Text2, twoDigits(1));
        return Outcome::NotConnected;
    }
    bool complete = s.sendIfReady(wake, command, commandPause);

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

    bool complete = true;
    for (int n = 1; n <= HeaderFile::records; ++n) {
        showDefault(m, n, Fields::HeaderOnly);
        const QByteArray command = *headerWriteCommand(m, n);

        const Wake wake = s.wakeUp();
        if (wake == Wake::NotConnected) {
            // Reported and closed; the blocks before n were programmed, n and
            // the later ones and the closing command were not. The boxes keep
            // block n's default header, and `currentBlock` names it.
            m.setBox(Box::Text2, twoDigits(1));
            return Outcome::NotConnected;
        }
        // A block whose wake-up was not answered "!" is skipped; the run goes on.
        complete = s.sendIfReady(wake, command, commandPause) && complete;
    }

    // The closing command, once for the whole run; the last block is drawn
    // before it goes.
    s.processEvents();
    const Wake wake = s.wakeUp();
    if (wake == Wake::NotConnected)
        return Outcome::NotConnected;
    complete = s.sendIfReady(wake, closingCommand, commandPause) && complete;

    showDefault(m, 1, Fields::All);
    s.end();
    return complete ? Outcome::Done : Outcome::Incomplete;
}
