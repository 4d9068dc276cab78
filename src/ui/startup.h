#pragma once

#include <QString>

class Archive;

// What the program does before any window: the options that print a text
// and end, and the archive given with --archive (a file, or a team archive
// at a postgresql:// address).

// --help, -h, --help-all, --version, -v among the arguments (before "--"):
// they are answered without a display.
bool asksOnlyForText(int argc, char *argv[]);

// The archive at `location` (the default file when empty), opened for a
// window that shows what it holds (--tube, --show). A file that is not there
// is "there is no archive FILE"; a server address is opened as it is.
// A password in an address is refused before anything is tried; every
// message shows it as "***".
bool openGivenArchive(Archive &store, const QString &location, QString *error);

// The message that refuses `location` at start (a server address carrying
// a password), or empty when it may be used.
QString refusedArchive(const QString &location);
