/*
 * Holds the one list of marvolex-cli commands that both the help and main's dispatch read. Each
 * entry gives a name, an operand synopsis, the lowest and highest operand count, a help summary,
 * whether main prepares the header file before the command runs, and the function that runs it.
 * commandTable builds the list on first use and keeps it for the program's life, so findCommand
 * can hand out pointers into it. main looks the parsed command name up with findCommand, runs
 * prepareHeaderFile only for entries that set usesHeaderFile, then calls run with the context and
 * the operands.
 */
#include "commandtable.h"

#include "archivecommands.h"
#include "commands.h"
#include "tubecommands.h"
#include "viewcommands.h"

const QList<Command> &commandTable()
{
    // The function-local static is built once, on the first call, and C++ initialises it only once
    // even across threads. Each brace entry fills Command's fields in declaration order: name,
    // operands, minOperands, maxOperands, summary, usesHeaderFile, run. A maxOperands of -1 leaves
    // the count open, as for import (one path or more) and tube (an ID followed by any number of
    // KEY=VALUE settings). Seven entries set usesHeaderFile: read-all, set-block, set-all,
    // reset-block, total-reset, reset-gz and headers; the rest, download and read-block among
    // them, run without preparing it.
    static const QList<Command> table{
        {"download", "BLOCK FOLDER", 2, 2,
         "download block BLOCK (1 to 30) into FOLDER (created when missing);\n"
         "prints the paths of the files written, then the survey's id in the archive",
         false, cmd::download},
        {"read-block", "BLOCK", 1, 1, "print the header of block BLOCK as the unit holds it", false,
         cmd::readBlock},
        {"read-all", "", 0, 0, "read the 30 headers from the unit into the header file; print them",
         true, cmd::readAll},
        {"set-block", "BLOCK", 1, 1, "program record BLOCK of the header file into the unit", true,
         cmd::setBlock},
        {"set-all", "", 0, 0, "program the 30 records of the header file into the unit", true,
         cmd::setAll},
        {"reset-block", "BLOCK", 1, 1, "clear block BLOCK (default header, here and in the unit)",
         true, cmd::resetBlock},
        {"total-reset", "", 0, 0, "clear all 30 blocks", true, cmd::totalReset},
        {"read-clock", "", 0, 0, "print the unit's clock", false, cmd::readClock},
        {"write-clock", "YYMMDDhhmmss|now", 1, 1,
         "set the unit's clock to that time, or to this computer's", false, cmd::writeClock},
        {"write-delay", "N", 1, 1, "set the delay of the automatic cycle (3 to 9)", false,
         cmd::writeDelay},
        {"reset-gz", "", 0, 0, "set the default zero and gain in all 30 blocks", true, cmd::resetGz},
        {"headers", "", 0, 0, "print the header file's 30 records (no unit needed)", true,
         cmd::headers},
        {"surveys", "[FILTER]", 0, 1,
         "list the archive's surveys, newest first, one a line with its id;\n"
         "FILTER keeps those whose client, site or tube contains it",
         false, cmd::surveys},
        {"survey", "ID", 1, 1, "print the header and summary of survey ID", false, cmd::survey},
        {"export", "ID FOLDER|ID --csv FILE", 1, 2,
         "write survey ID's three export files into FOLDER again (created when\n"
         "missing), or the survey as CSV into FILE",
         false, cmd::exportSurvey},
        {"import", "PATH...", 1, -1,
         "keep in the archive the surveys of export files (folders are searched\n"
         "through); files that do not read are listed and skipped",
         false, cmd::importFiles},
        {"check", "ID", 1, 1,
         "print the check of survey ID: its verdict, then its flags one a line;\n"
         "exit status 1 when there are any",
         false, cmd::check},
        {"compare", "ID [BASE_ID]", 1, 2,
         "print survey ID against BASE_ID, or against its tube's baseline: the change\n"
         "of S1 and S2 at each depth both hold, summed from the deepest up (and in\n"
         "millimetres when the tube has a probe constant)",
         false, cmd::compare},
        {"report", "ID FILE.pdf", 2, 2,
         "write the one-page report of survey ID (header, check, plot, comparison\n"
         "with the tube's baseline) as a PDF; needs no display",
         false, cmd::report},
        {"tube", "ID [KEY=VALUE...]", 1, -1,
         "print the settings of survey ID's tube, or set them: baseline=ID, k=NUMBER,\n"
         "reduction=single|pairs, fixed-end=bottom|top, azimuth=DEGREES,\n"
         "stable=FROM-TO (metres), alert=MM, alarm=MM, rate-alert=MM_PER_DAY,\n"
         "rate-alarm=MM_PER_DAY, exclude=ID, include=ID,\n"
         "correct=ID:sensitivity,rotation,depth|auto (ID: clears it); KEY= clears one",
         false, cmd::tube},
        {"diagnose", "ID [--json]", 1, 1,
         "fit survey ID's systematic errors (bias, sensitivity, rotation, depth)\n"
         "against its tube's baseline over the stable range: each term with its\n"
         "standard error and significance, the RMS before and after, and the\n"
         "checksum statistics with pairs; exit status 2 when it cannot be fitted",
         false, cmd::diagnose},
        {"history", "ID [--csv FILE] [--pdf FILE]", 1, 1,
         "print the history of survey ID's tube, one survey a line, oldest first:\n"
         "largest cumulative resultant and its depth, bearing, rate, state; exit\n"
         "status 3 when the newest is past an alert level, 4 past an alarm level",
         false, cmd::history},
        {"delete", "ID", 1, 1, "delete survey ID from the archive (asks first)", false,
         cmd::deleteSurvey},
        {"sync", "URI", 1, 1,
         "send the archive's surveys the team archive at URI (postgresql://...) does\n"
         "not have and bring back those it lacks; tube settings go both ways, the\n"
         "newer change winning",
         false, cmd::sync},
        {"ports", "", 0, 0,
         "list the serial ports of this computer: device, description, manufacturer,\n"
         "serial number, USB vendor and product ids (no unit needed)",
         false, cmd::ports},
    };
    // Returning a reference to the static avoids copying the list on each call and keeps the
    // addresses that findCommand returns stable.
    return table;
}

// Compares the name exactly and case-sensitively against each entry in table order, so among
// duplicate names the first would win. An unknown name gives nullptr, and any pointer returned
// stays valid for the program's life.
const Command *findCommand(const QString &name)
{
    for (const Command &c : commandTable())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}
