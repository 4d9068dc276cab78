#pragma once

#include "core/outcome.h"

class Manager;

// " Reset Block" and " Total Reset": default headers on the PC and in the unit.
Outcome resetBlock(Manager &m);
Outcome totalReset(Manager &m);
