#pragma once

#include <QByteArray>

class Exchange;
class Unit;

// Busy indicator on, port open and the unit woken for one setting command.
// True when the unit answered "!". A silent unit has been reported and the
// session ended; one that answered anything else is left without a word, the
// exchange ended all the same.
bool wakeForSetting(Unit &unit, Exchange &x);

// One setting command the unit does not answer: woken as above, then the
// command and the pause of `ticks`; the exchange ends with the operation.
// False when the unit was not woken.
bool sendSetting(Unit &unit, Exchange &x, const QByteArray &command, int ticks);
