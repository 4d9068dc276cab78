#pragma once

#include "headers/programming.h"

#include <functional>

class HeaderFile;
class Unit;

// " Reset Block" and " Total Reset": default headers on the PC and in the
// unit. After the operator confirms that the memory will be lost, the
// header file's records are reset first, so the PC's copy is reset even when
// the unit is not there (a file that cannot be written is reported, and the
// unit is reset all the same); then the default headers go to the unit.
// `sending(k)` is called as block k's default header is about to go out.
using BlockSending = std::function<void(int block)>;

Programmed resetBlock(Unit &unit, const HeaderFile &file, int block, const BlockSending &sending = {});
Programmed totalReset(Unit &unit, const HeaderFile &file, const BlockSending &sending = {});
