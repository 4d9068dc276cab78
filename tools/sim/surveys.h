// The memory the simulator starts with when it has no image file: default
// headers everywhere, and three recorded surveys in blocks 2, 3 and 4.
#pragma once

class UnitMemory;

void fillStartSurveys(UnitMemory *memory);
