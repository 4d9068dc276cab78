#pragma once

#include <QByteArray>
#include <QString>

// The little the command line needs of the terminal it runs in.
namespace terminal {

bool stdinIsTerminal();
bool stderrIsTerminal();

// Writes the text to standard error as it stands (no line end added).
void err(const QString &text);
// Writes the text to standard output as it stands.
void out(const QString &text);
// Bytes as they are down standard output (no line-end translation on
// Windows): a CSV asked for as "-" or /dev/stdout. False when they could not
// all be written (a closed pipe, a full disk).
bool outBytes(const QByteArray &bytes);

// Asks "question [y/N] " on standard error and reads one line from standard
// input; true only for y or yes. End of input is no.
bool askYesNo(const QString &question);

// From here on SIGINT and SIGTERM make the running exchange stop at its next
// wait (the port is closed, the operation unwinds) instead of killing the
// process on the spot. A second signal, or one while a question is waiting
// for its answer, ends the process at once.
void catchInterrupts();
bool interrupted();

} // namespace terminal
