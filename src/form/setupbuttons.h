#pragma once

#include "core/outcome.h"

#include <QDateTime>

class Manager;

// The "Set-up" tab: the unit's clock in its six fields, the delay of the
// automatic cycle, and "Reset G/Z".

// " Read Clock" into the clock fields, " Write Clock" from them, "PC Clock".
Outcome readClock(Manager &m);
Outcome writeClock(Manager &m);
void fillPcClock(Manager &m, const QDateTime &now);

// The filter after every change of the delay field, and "Write" from it.
void filterDelay(Manager &m);
Outcome writeDelay(Manager &m);

// "Reset G/Z": the editor is stored as the block it shows, then the default
// channel values go into every block and into the editor, which carries
// them into the next header it saves.
Outcome resetZeroGain(Manager &m);
