#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct Arguments;
class CliOperator;
class HeaderFile;
class Unit;

// What a command works on: the unit on the chosen port, the header file
// (in place when the command uses it), the operator at the terminal and the
// parsed command line.
struct CliContext
{
    Unit &unit;
    HeaderFile &headerFile;
    CliOperator &op;
    const Arguments &args;
};

// One command of marvolex-cli: its name and operands as the help shows them,
// how many operands it takes (maxOperands -1: any number), its help text,
// what it needs, and the code that runs it. Returns the exit status.
struct Command
{
    const char *name;
    const char *operands;
    int minOperands;
    int maxOperands;
    const char *summary;
    bool usesHeaderFile; // the header file is prepared before it runs
    int (*run)(CliContext &context, const QStringList &operands);
};

// Every command, in the order the help lists them.
const QList<Command> &commandTable();
const Command *findCommand(const QString &name);
