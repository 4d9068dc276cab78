#pragma once

#include <QString>

class Manager;

// The operator is told, by the file's name, when the header file refuses an
// editor step or a programming run; the file is then left as it was.
void reportHeaderFileUnreadable(Manager &m);
void reportHeaderFileUnwritable(Manager &m);
// "Attention: the header file <path> <what>", or why the path is no header
// file at all ("is a folder", "is not a regular file").
QString headerFileMessage(const Manager &m, const QString &what);

// Whether records 1 to 30 can all be read, so a run that sends them all does
// not stop half-way over a file cut short.
bool allHeaderRecordsReadable(const Manager &m);
