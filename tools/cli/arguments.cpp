/*
 * Parses the command line with QCommandLineParser from one table of options, and the same table
 * writes the help text. The command and its operand count are then checked against the command
 * table. Options may stand before or after the command, single-dash words are read as long
 * options, and "--" ends option parsing. Words that look like negative numbers get a hidden mark
 * so the parser keeps them as positional arguments; the mark is stripped afterwards. Parser
 * failures are rewritten into the program's own messages and returned as Action::Error.
 */
#include "arguments.h"

#include "commandtable.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// One option of the command line: its names, the value it takes (empty for a
// switch) and its line of help.
struct OptionInfo
{
    QStringList names;
    QString value;
    QString help;
};

const QList<OptionInfo> &options()
{
    // Built once. For each option that takes a value, its first name chooses the Arguments field
    // in parseArguments, and any valued name other than port, header-file, archive and pdf lands
    // in csv.
    static const QList<OptionInfo> list{
        {{QStringLiteral("port")}, QStringLiteral("DEVICE"),
         QStringLiteral("the serial port (default: what the window's \"Com 1\" opens);\n"
                        "n=DEVICE as the window takes it also works")},
        {{QStringLiteral("header-file")}, QStringLiteral("FILE"),
         QStringLiteral("the header file (default: the window's); created with the\n"
                        "30 default headers when missing")},
        {{QStringLiteral("archive")}, QStringLiteral("FILE|URI"),
         QStringLiteral("the survey archive (default: the window's), or a team archive at postgresql://...")},
        {{QStringLiteral("csv")}, QStringLiteral("FILE"),
         QStringLiteral("export: write the survey as CSV into FILE; history: the\n"
                        "tube's cumulative displacement table")},
        {{QStringLiteral("pdf")}, QStringLiteral("FILE"),
         QStringLiteral("history: write the tube report into FILE")},
        {{QStringLiteral("json")}, QString(), QStringLiteral("diagnose: print one JSON object")},
        {{QStringLiteral("y"), QStringLiteral("yes")}, QString(),
         QStringLiteral("answer OK to the confirmations (otherwise they are asked\n"
                        "on the terminal; with no terminal the answer is Cancel)")},
        {{QStringLiteral("q"), QStringLiteral("quiet")}, QString(),
         QStringLiteral("no progress and no informational messages")},
        {{QStringLiteral("h"), QStringLiteral("help")}, QString(), QStringLiteral("this text")},
        {{QStringLiteral("version")}, QString(), QStringLiteral("the program's version")},
    };
    return list;
}

QString synopsis(const Command &c)
{
    QString s = QLatin1String(c.name);
    // An empty operands string means the command takes no operands, so only its name is shown.
    if (*c.operands)
        s += u' ' + QLatin1String(c.operands);
    return s;
}

QString dashed(const QString &name)
{
    // One-letter names take one dash and longer names take two: "q" gives "-q" and "quiet" gives
    // "--quiet".
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// "-5" is a (bad) number for a command, not an option: such words are hidden
// from the parser behind this mark and given back as operands.
constexpr QChar numberMark = QChar(0x1F);

bool looksNegativeNumber(const QString &a)
{
    // For example, "-5" and "-12x" match, but "-" and "-q" do not.
    return a.size() > 1 && a.startsWith(u'-') && a.at(1).isDigit();
}

} // namespace

QString usageLine()
{
    return QStringLiteral("Usage: marvolex-cli [OPTIONS] COMMAND [ARGUMENTS]");
}

QString helpText()
{
    QString text = usageLine() + QStringLiteral(
        "\n\nRuns one operation of marvoLEX Manager with the readout unit, or with its\n"
        "survey archive, without a window.\n"
        "Messages go to standard error, results to standard output.\n\nCommands:\n");
    for (const Command &c : commandTable()) {
        text += QStringLiteral("  %1\n").arg(synopsis(c));
        for (const QString &l : QString::fromUtf8(c.summary).split(u'\n'))
            text += QStringLiteral("      %1\n").arg(l);
    }
    text += QStringLiteral("\nOptions (before or after the command; -- ends them):\n");
    for (const OptionInfo &o : options()) {
        QStringList names;
        for (const QString &n : o.names)
            names << dashed(n);
        QString head = names.join(QStringLiteral(", "));
        if (!o.value.isEmpty())
            head += u' ' + o.value;
        const QStringList lines = o.help.split(u'\n');
        // Heads are padded to 20 columns. leftJustified does not truncate, so a longer head pushes
        // its first help line to the right.
        text += QStringLiteral("  %1%2\n").arg(head.leftJustified(20), lines.first());
        for (qsizetype i = 1; i < lines.size(); ++i)
            text += QStringLiteral("  %1%2\n").arg(QString(20, u' '), lines[i]);
    }
    text += QStringLiteral(
        "\nExit status: 0 done; 1 the unit did not answer or the exchange ended early;\n"
        "2 bad command line or bad input; 3 the confirmation was refused;\n"
        "130 interrupted.\n");
    return text;
}

Arguments parseArguments(const QStringList &args)
{
    Arguments a;
    // Returns a copy of a, marked as an error with the given message.
    auto fail = [&a](const QString &error) {
        a.action = Arguments::Action::Error;
        a.error = error;
        return a;
    };

    QCommandLineParser parser;
    // "-port" is read as "--port". A word like "-yq" becomes the unknown option "yq", not -y plus
    // -q.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Lets options follow the command, as in "export 7 out --quiet".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (const OptionInfo &o : options())
        parser.addOption(QCommandLineOption(o.names, o.help, o.value));

    // The parser skips the first word as the program name, so one is put in front.
    QStringList words{QStringLiteral("marvolex-cli")};
    bool optionsEnded = false;
    for (const QString &arg : args) {
        // Once "--" is seen, later words are not marked. The parser then takes every later word as
        // positional, and "--" itself is passed on to it.
        optionsEnded = optionsEnded || arg == u"--";
        // For example, "survey -5" reaches the parser as the mark followed by "-5", so it is not
        // taken as an unknown option.
        words << (!optionsEnded && looksNegativeNumber(arg) ? numberMark + arg : arg);
    }

    if (!parser.parse(words)) {
        if (!parser.unknownOptionNames().isEmpty())
            return fail(QStringLiteral("unknown option \"%1\"")
                            .arg(dashed(parser.unknownOptionNames().first())));
        // The only other failure: an option that takes a value came last
        // ("Missing value after '--port'.").
        static const QRegularExpression quoted(QStringLiteral("'-+([^']+)'"));
        // Captures the option name quoted in the parser's text, for example "port" from '--port'.
        // With no match the name is empty and the parser's own text is returned below.
        const QString name = quoted.match(parser.errorText()).captured(1);
        for (const OptionInfo &o : options())
            if (!o.value.isEmpty() && o.names.contains(name))
                return fail(QStringLiteral("%1 needs a %2").arg(dashed(name), o.value));
        return fail(parser.errorText());
    }

    // Help wins over version when both are given.
    if (parser.isSet(QStringLiteral("help")))
        a.action = Arguments::Action::Help;
    else if (parser.isSet(QStringLiteral("version")))
        a.action = Arguments::Action::Version;

    // Options that are not set leave their field empty and succeed. A set option with an empty
    // value, such as --archive "", fails.
    auto value = [&](const char *name, QString *into) {
        if (!parser.isSet(QLatin1String(name)))
            return true;
        *into = parser.value(QLatin1String(name));
        return !into->isEmpty();
    };
    for (const OptionInfo &o : options()) {
        if (o.value.isEmpty())
            continue;
        const QByteArray name = o.names.first().toLatin1();
        QString *into = name == "port"          ? &a.port
                        : name == "header-file" ? &a.headerFile
                        : name == "archive"     ? &a.archive
                        : name == "pdf"         ? &a.pdf
                                                : &a.csv;
        if (!value(name.constData(), into))
            return fail(QStringLiteral("%1 needs a %2").arg(dashed(o.names.first()), o.value));
    }
    a.json = parser.isSet(QStringLiteral("json"));
    a.yes = parser.isSet(QStringLiteral("yes"));
    a.quiet = parser.isSet(QStringLiteral("quiet"));
    // Help and Version return before any command is checked, so an unknown or missing command does
    // not stop them.
    if (a.action != Arguments::Action::Run)
        return a;

    QStringList positional;
    for (QString p : parser.positionalArguments()) {
        // Removes the mark added above, giving back "-5" as typed.
        if (p.startsWith(numberMark))
            p.remove(0, 1);
        positional << p;
    }
    if (positional.isEmpty())
        return fail(QStringLiteral("no command given"));
    a.command = positional.takeFirst();
    const Command *command = findCommand(a.command);
    if (!command)
        return fail(QStringLiteral("unknown command \"%1\"").arg(a.command));
    const int n = int(positional.size());
    // A negative maxOperands means there is no upper limit. For example, minOperands 1 with
    // maxOperands -1 accepts one or more operands.
    if (n < command->minOperands || (command->maxOperands >= 0 && n > command->maxOperands)) {
        // A command that takes nothing gets a plain refusal; the others show their operand
        // synopsis.
        if (command->maxOperands == 0)
            return fail(QStringLiteral("%1 takes no arguments").arg(a.command));
        return fail(QStringLiteral("%1 takes %2").arg(a.command, QLatin1String(command->operands)));
    }
    a.operands = positional;
    return a;
}
