/*
 * Overloads that take a Manager and do nothing: each one returning Outcome reports Done at once.
 */
#include "settings.h"

#include "core/manager.h"

// Filled in with the instrument settings.
Outcome readClock(Manager &) { return Outcome::Done; }
Outcome writeClock(Manager &) { return Outcome::Done; }
void fillPcClock(Manager &, const QDateTime &) {}
void filterDelay(Manager &) {}
Outcome writeDelay(Manager &) { return Outcome::Done; }
Outcome resetZeroGain(Manager &) { return Outcome::Done; }
