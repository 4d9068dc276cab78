#pragma once

#include <QString>

// A team archive address as the operator may see it: a password written in
// it (`bob:secret@`, `password=secret`) shown as `***`, whatever else is
// wrong with the address, so that no message, box or label ever shows one.
QString maskedAddress(const QString &address);

// Whether the address carries a password, in its user part or as a
// `password=` parameter.
bool addressCarriesPassword(const QString &address);
