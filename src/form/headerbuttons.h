#pragma once

#include "core/outcome.h"

class Manager;

// The "Header Data" tab's buttons that talk to the unit: each reads the
// editor and the header file, calls the unit's operation with the block and
// its header, and shows in the editor what came of it.

// "Set Block": the editor is stored as the block it showed, then the block
// its block field names is programmed as the header file holds it.
Outcome setBlock(Manager &m);
// "Set All": the 30 records of the header file into the unit, each shown in
// the editor as it goes out.
Outcome setAll(Manager &m);

// " Read Block": the block the editor's block field names, read back from
// the unit into the editor's fields.
Outcome readBlock(Manager &m);
// The same for block `block` (1 to 30), the editor's block then showing it.
Outcome readBlock(Manager &m, int block);
// " Read All Blocks": the unit's 30 headers into the header file, each shown
// in the editor as it is read.
Outcome readAllBlocks(Manager &m);

// " Reset Block" and " Total Reset": default headers on the PC and in the
// unit, each shown in the editor as it goes out.
Outcome resetBlock(Manager &m);
Outcome totalReset(Manager &m);
