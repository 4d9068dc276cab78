#pragma once

#include <QByteArray>

class Manager;

// Busy indicator on, port open and the unit woken for one setting command.
// True when the unit answered "!". A silent unit has been reported and the
// session ended; one that answered anything else is left without a word, the
// session ended all the same.
bool wakeForSetting(Manager &m);

// One setting command the unit does not answer: woken as above, then the
// command, the pause of `ticks`, and the session ended. False when the unit
// was not woken.
bool sendSetting(Manager &m, const QByteArray &command, int ticks);
