#pragma once

#include "core/editorstate.h"

class Manager;

// The block number typed into a block field (the editor's block, the block to
// download): 1 to 30, or 0 after "Attention: Insert block number" (empty) or "Attention:
// Incorrect block number" (anything else). Nothing is corrected.
int checkedBlockNumber(Manager &m, EditorField field);
