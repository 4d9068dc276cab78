#pragma once

#include <QStringList>

class Manager;
class CliOperator;

// Exit statuses of marvolex-cli.
namespace status {
constexpr int done = 0;
constexpr int notConnected = 1; // the unit did not answer or the exchange ended early
constexpr int badInput = 2;     // bad command line or bad input
constexpr int cancelled = 3;    // the confirmation was refused
constexpr int interrupted = 130;
} // namespace status

// One command of the command line, run on a Manager that has been started
// (header file in place, block 1 in the editor boxes). Results go to standard
// output, messages through the operator. Returns the exit status.
int runCommand(Manager &m, CliOperator &op, const QString &command, const QStringList &operands);

// Whether the command reads or writes the header file.
bool usesHeaderFile(const QString &command);
