#include "programming.h"

#include "core/manager.h"

// Filled in with header programming.
Outcome setBlock(Manager &) { return Outcome::Done; }
Outcome setAll(Manager &) { return Outcome::Done; }
