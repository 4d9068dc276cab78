#include "readback.h"

#include "core/manager.h"

// Filled in with the header read-back.
Outcome readBlock(Manager &) { return Outcome::Done; }
Outcome readAllBlocks(Manager &) { return Outcome::Done; }
