#pragma once

#include "boxes.h"

class Manager;

// The block number typed into a block-number box (Text2, numblocco): 1 to 30,
// or 0 after "Attention: Insert block number" (empty box) or "Attention:
// Incorrect block number" (anything else). Nothing is corrected.
int checkedBlockNumber(Manager &m, Box box);
