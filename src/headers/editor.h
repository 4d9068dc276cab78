#pragma once

#include "core/boxes.h"
#include "core/outcome.h"

class Manager;

// The "Header Data" tab: stepping through the blocks, "Copy Data", and the
// checks each box makes when it loses the focus.

// "+" (delta 1) and "-" (delta -1).
Outcome stepBlock(Manager &m, int delta);
// "Copy Data".
Outcome copyData(Manager &m);

// Text2 losing the focus. Returns the block number when it is usable (1..30),
// otherwise shows the message and returns 0.
int checkBlockNumber(Manager &m);
// Text3, Text4, Text5 losing the focus.
void normaliseName(Manager &m, Box box);
// Text6 or Text13 losing the focus.
void checkDepth(Manager &m, Box box);
// Text13 double click.
void toggleTenths(Manager &m);
// Text10 losing the focus.
void normaliseReadout(Manager &m);
