#pragma once

class Manager;

// The operator is told, by the file's name, when the header file refuses an
// editor step or a programming run; the file is then left as it was.
void reportHeaderFileUnreadable(Manager &m);
void reportHeaderFileUnwritable(Manager &m);

// Whether records 1 to 30 can all be read, so a run that sends them all does
// not stop half-way over a file cut short.
bool allHeaderRecordsReadable(const Manager &m);
