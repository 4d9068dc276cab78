#pragma once

#include <QByteArray>
#include <QString>

// Where the program may put a file, and how much of a file it reads.
//
// Every file the program writes (export files, CSV, report, plot, header
// file) replaces only a regular file or makes a new one: a device node, a
// named pipe, a socket or a folder that carries the name is refused, so that
// `--csv /dev/null` run as root never swaps the system's null device for a
// regular file.

// Why `path` may not be written, or empty when it may (nothing there yet, or
// a regular file). A symbolic link is judged by what it points to.
QString refusedTarget(const QString &path);

// "-" and the standard output's own device names ("/dev/stdout",
// "/dev/fd/1"): the text goes to standard output instead of a file.
bool isStandardOutput(const QString &path);

// The whole file, but never more than `limit` bytes: a file whose reported
// size is 0 (a /proc file, a link to one) is read up to the limit and no
// further. `tooLarge` is set when the file holds more; `error` gets the
// reason when it cannot be opened or is not a regular file (a named pipe
// would block).
struct BoundedRead
{
    QByteArray bytes;
    bool ok = false;
    bool tooLarge = false;
    QString error;
};
BoundedRead readBounded(const QString &path, qint64 limit);

// A path as messages and listings show it: native separators, and every
// control character (a newline, a tab, an escape) written as \n, \t, \x1b,
// so that a strange file name never splits a line of output or reaches the
// terminal as a command.
QString shownPath(const QString &path);
// A path with the system's own separators, as a label or a message shows it.
QString nativePath(const QString &path);
