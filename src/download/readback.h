#pragma once

#include "core/outcome.h"

class Manager;

// " Read Block" and " Read All Blocks": block headers read back from the unit.
Outcome readBlock(Manager &m);
Outcome readAllBlocks(Manager &m);
