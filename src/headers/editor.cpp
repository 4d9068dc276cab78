/*
 * Each header-tab step here returns at once without touching the manager: the steps give Done, and
 * the block check gives 0.
 */
#include "editor.h"

#include "core/manager.h"
#include "core/operator.h"

// Filled in with the header editor.
Outcome stepBlock(Manager &, int) { return Outcome::Done; }
Outcome copyData(Manager &) { return Outcome::Done; }
int checkBlockNumber(Manager &) { return 0; }
void normaliseName(Manager &, Box) {}
void checkDepth(Manager &, Box) {}
void toggleTenths(Manager &) {}
void normaliseReadout(Manager &) {}
