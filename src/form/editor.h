#pragma once

#include "core/editorstate.h"
#include "core/outcome.h"

class Manager;

// The "Header Data" tab: stepping through the blocks, "Copy Data", and the
// checks of each field when the operator leaves it.

// "+" (delta 1) and "-" (delta -1).
Outcome stepBlock(Manager &m, int delta);
// "Copy Data".
Outcome copyData(Manager &m);

// Leaving the block number. Returns the block number when it is usable (1..30),
// otherwise shows the message and returns 0.
int checkBlockNumber(Manager &m);
// Leaving the client, site or tube number: padded with blanks to its width,
// upper case.
void normaliseName(Manager &m, EditorField field);
// Leaving the depth's whole metres or its tenths.
void checkDepth(Manager &m, EditorField field);
// A double click on the depth's tenths: 0 and 5 in turn.
void toggleTenths(Manager &m);
// Leaving the readout number.
void normaliseReadout(Manager &m);
