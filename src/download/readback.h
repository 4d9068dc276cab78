#pragma once

#include "core/outcome.h"

class Manager;

// " Read Block" and " Read All Blocks": block headers read back from the unit.
Outcome readBlock(Manager &m);
// The same for block `block` (1 to 30), the editor's block then showing it.
Outcome readBlock(Manager &m, int block);
Outcome readAllBlocks(Manager &m);
