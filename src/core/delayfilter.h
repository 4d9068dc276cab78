#pragma once

#include <QString>

// The unit takes automatic-cycle delays strictly between 2 and 10 seconds.
bool delayInRange(double seconds);

// What the delay field's filter leaves of a text: the text itself when it is a
// number strictly between 2 and 10 (a last "." or "," dropped first), else
// nothing.
QString filteredDelay(const QString &text);
