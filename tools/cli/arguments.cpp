#include "arguments.h"

#include <array>

namespace {

struct CommandInfo
{
    const char *name;
    const char *operands; // as the help shows them
    int count;
    const char *summary;
};

constexpr std::array<CommandInfo, 12> commands{{
    {"download", "BLOCK FOLDER", 2,
     "download block BLOCK (1 to 30) into FOLDER (created when missing);\n"
     "prints the paths of the files written"},
    {"read-block", "BLOCK", 1, "print the header of block BLOCK as the unit holds it"},
    {"read-all", "", 0, "read the 30 headers from the unit into the header file; print them"},
    {"set-block", "BLOCK", 1, "program record BLOCK of the header file into the unit"},
    {"set-all", "", 0, "program the 30 records of the header file into the unit"},
    {"reset-block", "BLOCK", 1, "clear block BLOCK (default header, here and in the unit)"},
    {"total-reset", "", 0, "clear all 30 blocks"},
    {"read-clock", "", 0, "print the unit's clock"},
    {"write-clock", "YYMMDDhhmmss|now", 1, "set the unit's clock to that time, or to this computer's"},
    {"write-delay", "N", 1, "set the delay of the automatic cycle (3 to 9)"},
    {"reset-gz", "", 0, "set the default zero and gain in all 30 blocks"},
    {"headers", "", 0, "print the header file's 30 records (no unit needed)"},
}};

const CommandInfo *findCommand(const QString &name)
{
    for (const CommandInfo &c : commands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

QString synopsis(const CommandInfo &c)
{
    QString s = QLatin1String(c.name);
    if (*c.operands)
        s += u' ' + QLatin1String(c.operands);
    return s;
}

bool isOption(const QString &a)
{
    // "-5" is a (bad) number for a command, not an option.
    return a.size() > 1 && a.startsWith(u'-') && !a.at(1).isDigit();
}

} // namespace

QString usageLine()
{
    return QStringLiteral("Usage: marvolex-cli [OPTIONS] COMMAND [ARGUMENTS]");
}

QString helpText()
{
    QString text = usageLine() + QStringLiteral(
        "\n\nRuns one operation of marvoLEX Manager with the readout unit, without a window.\n"
        "Messages go to standard error, results to standard output.\n\nCommands:\n");
    for (const CommandInfo &c : commands) {
        const QStringList lines = QString::fromLatin1(c.summary).split(u'\n');
        text += QStringLiteral("  %1\n").arg(synopsis(c));
        for (const QString &l : lines)
            text += QStringLiteral("      %1\n").arg(l);
    }
    text += QStringLiteral(
        "\nOptions:\n"
        "  --port DEVICE       the serial port (default: what the window's \"Com 1\" opens)\n"
        "  --header-file FILE  the header file (default: the window's); created with the\n"
        "                      30 default headers when missing\n"
        "  -y, --yes           answer OK to the confirmations (otherwise they are asked\n"
        "                      on the terminal; with no terminal the answer is Cancel)\n"
        "  -q, --quiet         no progress and no informational messages\n"
        "  -h, --help          this text\n"
        "  --version           the program's version\n"
        "\nExit status: 0 done; 1 the unit did not answer or the exchange ended early;\n"
        "2 bad command line or bad input; 3 the confirmation was refused.\n");
    return text;
}

Arguments parseArguments(const QStringList &args)
{
    Arguments a;
    QStringList positional;
    auto fail = [&a](const QString &error) {
        a.action = Arguments::Action::Error;
        a.error = error;
        return a;
    };

    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (optionsEnded || !isOption(arg)) {
            positional << arg;
            continue;
        }
        if (arg == u"--") {
            optionsEnded = true;
            continue;
        }
        // --name VALUE or --name=VALUE
        const qsizetype eq = arg.indexOf(u'=');
        const QString name = eq > 0 ? arg.left(eq) : arg;
        auto value = [&](QString *into) {
            if (eq > 0) {
                *into = arg.mid(eq + 1);
            } else if (i + 1 < args.size() && !isOption(args[i + 1])) {
                *into = args[++i];
            } else {
                return false;
            }
            return !into->isEmpty();
        };
        if (name == u"--port") {
            if (!value(&a.port))
                return fail(QStringLiteral("--port needs a DEVICE"));
        } else if (name == u"--header-file") {
            if (!value(&a.headerFile))
                return fail(QStringLiteral("--header-file needs a FILE"));
        } else if (eq > 0) {
            return fail(QStringLiteral("unknown option \"%1\"").arg(name));
        } else if (arg == u"--yes" || arg == u"-y") {
            a.yes = true;
        } else if (arg == u"--quiet" || arg == u"-q") {
            a.quiet = true;
        } else if (arg == u"--help" || arg == u"-h") {
            a.action = Arguments::Action::Help;
        } else if (arg == u"--version") {
            if (a.action != Arguments::Action::Help)
                a.action = Arguments::Action::Version;
        } else {
            return fail(QStringLiteral("unknown option \"%1\"").arg(arg));
        }
    }
    if (a.action != Arguments::Action::Run)
        return a;

    if (positional.isEmpty())
        return fail(QStringLiteral("no command given"));
    a.command = positional.takeFirst();
    const CommandInfo *info = findCommand(a.command);
    if (!info)
        return fail(QStringLiteral("unknown command \"%1\"").arg(a.command));
    if (positional.size() != info->count) {
        if (info->count == 0)
            return fail(QStringLiteral("%1 takes no arguments").arg(a.command));
        return fail(QStringLiteral("%1 takes %2").arg(a.command, QLatin1String(info->operands)));
    }
    a.operands = positional;
    return a;
}
