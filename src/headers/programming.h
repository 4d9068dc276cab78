#pragma once

#include "core/outcome.h"

#include <QByteArray>

#include <functional>

class Manager;

// "Set Block" and "Set All": program headers into the unit.
Outcome setBlock(Manager &m);
Outcome setAll(Manager &m);

// How a run of the 30 header write commands ended.
enum class HeaderRun { Complete, Skipped, NotConnected, Stopped };

// The 30 headers into the unit on a port already open, as " Total Reset" and
// "Set All" send them: for each block k, 1 to 30, `prepare(k)` puts k's header
// into the editor (false stops the run there: Stopped, the session left to
// the caller); the header write command built from the editor goes out after
// its own wake-up and is followed by the pause of `ticks`, a block whose
// wake-up was not answered "!" being skipped (Skipped at the end); then the
// closing command once. A unit that falls silent is reported and the session
// ended (NotConnected); during the blocks the editor's block then says "01" while the
// editor keeps block k's header and `currentBlock` names it.
HeaderRun programAllHeaders(Manager &m, int ticks, const std::function<bool(int)> &prepare);
