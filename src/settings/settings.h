#pragma once

#include "core/outcome.h"

#include <QDateTime>
#include <QString>

class Manager;

// The unit's clock: " Read Clock", " Write Clock" and "PC Clock".
Outcome readClock(Manager &m);
Outcome writeClock(Manager &m);
void fillPcClock(Manager &m, const QDateTime &now);

// The automatic-cycle delay: the filter after every change of Text16rt, and "Write".
void filterDelay(Manager &m);
Outcome writeDelay(Manager &m);
// What the filter leaves of a text: the text itself when it is a number
// strictly between 2 and 10 (a last "." or "," dropped first), else nothing.
QString filteredDelay(const QString &text);

// "Reset G/Z".
Outcome resetZeroGain(Manager &m);
