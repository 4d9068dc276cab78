#pragma once

#include "core/blockheader.h"
#include "core/outcome.h"

#include <QByteArray>

#include <functional>
#include <optional>

class SerialSession;
class Unit;

// Headers programmed into the unit: "Set Block", "Set All", and the runs of
// the resets.

// How a programming run ended. `silentBeforeClosing`: the unit fell silent
// (reported, the session ended) before the closing command went out.
struct Programmed
{
    Outcome outcome = Outcome::Done;
    bool silentBeforeClosing = false;
};

// Block k's header for a run of header write commands, asked for just before
// its command is built; nothing stops the run there.
using HeaderSource = std::function<std::optional<BlockHeader>(int block)>;
// Called once the operator has confirmed and the busy indicator is on,
// before the unit is woken; false refuses the run (BadInput, the exchange
// ended, nothing sent).
using Confirmed = std::function<bool()>;

// "Set Block": after the operator confirms that the memory will be lost,
// the header write command of `block` (1..30) built from `header`, then the
// closing command, each after its own wake-up and followed by a pause; a
// command whose wake-up was not answered "!" is skipped (Incomplete).
Programmed programBlock(Unit &unit, int block, const BlockHeader &header, const Confirmed &confirmed = {});
// "Set All": after the operator confirms, the 30 headers `headerOf` gives,
// then the closing command once. A header missing half-way stops the run
// (Incomplete): the blocks before it were sent.
Programmed programAllBlocks(Unit &unit, const HeaderSource &headerOf, const Confirmed &confirmed = {});

// How a run of the 30 header write commands ended.
enum class HeaderRun { Complete, Skipped, NotConnected, ClosingNotConnected, Stopped };

// The 30 headers into the unit on a port already open, as " Total Reset" and
// "Set All" send them: for each block k, 1 to 30, the header write command of
// `headerOf(k)` goes out after its own wake-up and is followed by the pause
// of `ticks`, a block whose wake-up was not answered "!" being skipped
// (Skipped at the end); then the closing command once. A unit that falls
// silent has been reported and the session ended: NotConnected during the
// blocks (k and the later ones were not sent), ClosingNotConnected at the
// closing command. No header for block k: Stopped, the session left to the caller.
HeaderRun programAllHeaders(SerialSession &s, int ticks, const HeaderSource &headerOf);
// The outcome of such a run.
Programmed programmed(HeaderRun run);
