#include "reset.h"

#include "core/manager.h"

// Filled in with the memory reset.
Outcome resetBlock(Manager &) { return Outcome::Done; }
Outcome totalReset(Manager &) { return Outcome::Done; }
