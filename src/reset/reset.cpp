#include "reset.h"

#include "core/headerfile.h"
#include "core/operator.h"
#include "core/unit.h"
#include "headers/commands.h"
#include "headers/headerfileerrors.h"

namespace {

using Wake = SerialSession::Wake;

constexpr int commandPause = 4; // ticks after each command of a reset

// Block n's default header, about to go out. The command is built from the
// default itself rather than from what the header file gives back, so a file
// that could not be written (or read) never puts another header into the
// unit in place of the default.
BlockHeader sendingDefault(const BlockSending &sending, int n)
{
    if (sending)
        sending(n);
    return defaultHeader(n);
}

} // namespace

Programmed resetBlock(Unit &unit, const HeaderFile &file, int block, const BlockSending &sending)
{
    return unit.run([&](Exchange &x) -> Programmed {
        // only blocks 1 to 30 have a default header and an address
        if (block < 1 || block > HeaderFile::records) {
            unit.op().alert(text::incorrectBlockNumber);
            return {Outcome::BadInput};
        }
        if (!unit.op().confirm(text::memoryLost))
            return {Outcome::Cancelled};

        if (!file.write(block, defaultHeader(block)))
            reportHeaderFileUnwritable(file, unit.op());
        SerialSession &s = x.begin(unit.portNumber);
        const std::optional<QByteArray> command = headerWriteCommand(block, sendingDefault(sending, block));
        if (!command) // the block was checked above: never so
            return {Outcome::BadInput};

        Wake wake = s.wakeUp();
        if (wake == Wake::NotConnected)
            // Reported and closed; nothing but the wake-up reached the unit.
            return {Outcome::NotConnected, true};
        bool complete = s.sendIfReady(wake, *command, commandPause);

        wake = s.wakeUp();
        if (wake == Wake::NotConnected)
            return {Outcome::NotConnected};
        complete = s.sendIfReady(wake, closingCommand, commandPause) && complete;
        return {complete ? Outcome::Done : Outcome::Incomplete};
    });
}

Programmed totalReset(Unit &unit, const HeaderFile &file, const BlockSending &sending)
{
    return unit.run([&](Exchange &x) -> Programmed {
        if (!unit.op().confirm(text::memoryLost))
            return {Outcome::Cancelled};

        // All 30 records are reset before the unit is contacted.
        if (!file.writeDefaults())
            reportHeaderFileUnwritable(file, unit.op());
        SerialSession &s = x.begin(unit.portNumber);
        return programmed(programAllHeaders(s, commandPause, [&sending](int n) -> std::optional<BlockHeader> {
            return sendingDefault(sending, n);
        }));
    });
}
