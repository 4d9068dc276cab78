#pragma once

class Manager;

// Busy indicator on, port open and the unit woken for one setting command.
// True when the unit answered "!". A silent unit has been reported and the
// session ended; one that answered anything else is left without a word, the
// session ended all the same.
bool wakeForSetting(Manager &m);
