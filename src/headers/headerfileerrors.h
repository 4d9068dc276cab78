#pragma once

#include <QString>

class HeaderFile;
class Operator;

// The operator is told, by the file's name, when the header file refuses an
// editor step or a programming run; the file is then left as it was.
void reportHeaderFileUnreadable(const HeaderFile &file, Operator &op);
void reportHeaderFileUnwritable(const HeaderFile &file, Operator &op);
// "Attention: the header file <path> <what>", or why the path is no header
// file at all ("is a folder", "is not a regular file").
QString headerFileMessage(const HeaderFile &file, const QString &what);

// Whether records 1 to 30 can all be read, so a run that sends them all does
// not stop half-way over a file cut short.
bool allHeaderRecordsReadable(const HeaderFile &file);
