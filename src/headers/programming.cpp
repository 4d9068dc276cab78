#include "programming.h"

#include "commands.h"

#include "core/headerfile.h"
#include "core/operator.h"
#include "core/unit.h"

namespace {

using Wake = SerialSession::Wake;

constexpr int setBlockPause = 4; // ticks after each command of Set Block
constexpr int setAllPause = 2;   // ticks after each command of Set All

} // namespace

Programmed programBlock(Unit &unit, int block, const BlockHeader &header, const Confirmed &confirmed)
{
    return unit.run([&](Exchange &x) -> Programmed {
        // Only blocks 1 to 30 exist; nothing is sent for any other number.
        const std::optional<QByteArray> command = headerWriteCommand(block, header);
        if (!command) {
            unit.op().alert(text::incorrectBlockNumber);
            return {Outcome::BadInput};
        }
        if (!unit.op().confirm(text::memoryLost))
            return {Outcome::Cancelled};

        SerialSession &s = x.open();
        if (confirmed && !confirmed()) {
            x.finish();
            return {Outcome::BadInput};
        }
        s.openPort(unit.portNumber);
        Wake wake = s.wakeUp();
        if (wake == Wake::NotConnected)
            return {Outcome::NotConnected, true}; // reported and closed
        bool complete = s.sendIfReady(wake, *command, setBlockPause);

        s.showBusy();
        wake = s.wakeUp();
        if (wake == Wake::NotConnected)
            return {Outcome::NotConnected};
        complete = s.sendIfReady(wake, closingCommand, setBlockPause) && complete;
        return {complete ? Outcome::Done : Outcome::Incomplete};
    });
}

Programmed programAllBlocks(Unit &unit, const HeaderSource &headerOf, const Confirmed &confirmed)
{
    return unit.run([&](Exchange &x) -> Programmed {
        if (!unit.op().confirm(text::memoryLost))
            return {Outcome::Cancelled};

        SerialSession &s = x.open();
        if (confirmed && !confirmed()) {
            x.finish();
            return {Outcome::BadInput};
        }
        s.openPort(unit.portNumber);
        return programmed(programAllHeaders(s, setAllPause, headerOf));
    });
}

Programmed programmed(HeaderRun run)
{
    switch (run) {
    case HeaderRun::Complete:
        return {Outcome::Done};
    case HeaderRun::Skipped:
        return {Outcome::Incomplete};
    case HeaderRun::NotConnected:
        return {Outcome::NotConnected, true};
    case HeaderRun::ClosingNotConnected:
        return {Outcome::NotConnected};
    case HeaderRun::Stopped:
        // The header file changed under the run: blocks before k were sent.
        return {Outcome::Incomplete};
    }
    return {Outcome::Incomplete};
}

HeaderRun programAllHeaders(SerialSession &s, int ticks, const HeaderSource &headerOf)
{
    bool complete = true;
    for (int k = 1; k <= HeaderFile::records; ++k) {
        const std::optional<BlockHeader> header = headerOf(k);
        if (!header)
            return HeaderRun::Stopped;
        // Built before the wait for the unit.
        const std::optional<QByteArray> command = headerWriteCommand(k, *header);
        if (!command)
            return HeaderRun::Stopped; // k is always a block here

        const Wake wake = s.wakeUp();
        if (wake == Wake::NotConnected)
            // Reported and closed; blocks 1 to k-1 were sent, k and the later
            // ones and the closing command were not.
            return HeaderRun::NotConnected;
        // A block whose wake-up was not answered "!" is skipped; the run goes on.
        complete = s.sendIfReady(wake, *command, ticks) && complete;
    }

    // The closing command, once for the whole run.
    const Wake wake = s.wakeUp();
    if (wake == Wake::NotConnected)
        return HeaderRun::ClosingNotConnected;
    complete = s.sendIfReady(wake, closingCommand, ticks) && complete;
    return complete ? HeaderRun::Complete : HeaderRun::Skipped;
}
