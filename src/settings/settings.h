#pragma once

#include "core/outcome.h"

#include <QDateTime>

class Manager;

// The unit's clock: " Read Clock", " Write Clock" and "PC Clock".
Outcome readClock(Manager &m);
Outcome writeClock(Manager &m);
void fillPcClock(Manager &m, const QDateTime &now);

// The automatic-cycle delay: the filter after every change of Text16rt, and "Write".
void filterDelay(Manager &m);
Outcome writeDelay(Manager &m);

// "Reset G/Z".
Outcome resetZeroGain(Manager &m);
