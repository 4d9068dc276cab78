#pragma once

#include <QString>
#include <QStringList>

// What the command line asked for.
struct Arguments
{
    enum class Action { Run, Help, Version, Error };

    Action action = Action::Run;
    QString error;          // what is wrong, for Action::Error

    QString port;           // --port DEVICE (or n=DEVICE as the window takes it)
    QString headerFile;     // --header-file FILE
    QString archive;        // --archive FILE
    QString csv;            // --csv FILE
    QString pdf;            // --pdf FILE
    bool json = false;      // --json
    bool yes = false;
    bool quiet = false;

    QString command;
    QStringList operands;
};

// Parses the arguments without the program's name. Options may stand before
// or after the command; "--" ends them. The command and its operand count are
// checked against the command table, their values by the command.
Arguments parseArguments(const QStringList &args);

// "Usage: marvolex-cli [OPTIONS] COMMAND [ARGUMENTS]"
QString usageLine();
// The whole --help text.
QString helpText();
