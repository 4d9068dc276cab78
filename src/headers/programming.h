#pragma once

#include "core/outcome.h"

#include <QByteArray>

class Manager;

// "Set Block" and "Set All": program headers into the unit.
Outcome setBlock(Manager &m);
Outcome setAll(Manager &m);
