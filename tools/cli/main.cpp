// marvolex-cli: every operation with the readout unit from the command line,
// run by the same code as the window's buttons, so the same bytes go out.
#include "arguments.h"
#include "clioperator.h"
#include "commands.h"
#include "commandtable.h"
#include "terminal.h"
#include "viewcommands.h"

#include "core/headerfile.h"
#include "core/unit.h"
#include "headers/headerfileerrors.h"
#include "link/portnames.h"
#include "link/qtserialport.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>
#include <QDir>
#include <QFileInfo>

namespace {

void usageError(const QString &error)
{
    terminal::err(QStringLiteral("marvolex-cli: %1\n%2\nTry 'marvolex-cli --help'.\n")
                      .arg(error, usageLine()));
}

// Which device "Com 1" opens: --port DEVICE, or --port n=DEVICE as the window
// takes it (then "Com n" is used).
bool choosePort(const QString &arg, PortNames *names, int *portNumber, QString *error)
{
    *portNumber = 1;
    if (arg.isEmpty())
        return true;
    const qsizetype eq = arg.indexOf(u'=');
    if (eq == 1 && arg.at(0).isDigit()) {
        if (!names->parse(arg, error))
            return false;
        *portNumber = arg.at(0).digitValue();
        return true;
    }
    names->map(1, arg);
    return true;
}

// The header file as the window finds it, but never rewritten at start:
// created with the default headers only when it is missing.
bool prepareHeaderFile(HeaderFile &headerFile, CliOperator &op)
{
    const QString path = headerFile.path();
    const QString shown = QDir::toNativeSeparators(path);
    if (!headerFile.notRegular().isEmpty()) {
        op.error(headerFileMessage(headerFile, {}));
        return false;
    }
    if (!QFileInfo::exists(path)) {
        if (!headerFile.writeDefaults()) {
            op.error(QStringLiteral("Attention: the header file %1 cannot be written").arg(shown));
            return false;
        }
        op.inform(QStringLiteral("marvolex-cli: created the header file %1 with the default headers")
                      .arg(shown));
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // The report draws text, which needs a GUI application; without a display
    // it draws on the off-screen platform.
    const bool pages = drawsPages(argc, argv);
    if (pages && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application(pages ? new QGuiApplication(argc, argv)
                                                        : new QCoreApplication(argc, argv));
    QCoreApplication &app = *application;
    // The same names as the window, so the header file's fallback folder is the same.
    QCoreApplication::setApplicationName(QStringLiteral("marvoLEX Manager"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MARVOLEX_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("marvoLEX"));

    const Arguments args = parseArguments(app.arguments().mid(1));
    switch (args.action) {
    case Arguments::Action::Help:
        terminal::out(helpText());
        return status::done;
    case Arguments::Action::Version:
        terminal::out(QStringLiteral("marvolex-cli %1\n").arg(QStringLiteral(MARVOLEX_VERSION)));
        return status::done;
    case Arguments::Action::Error:
        usageError(args.error);
        return status::badInput;
    case Arguments::Action::Run:
        break;
    }

    PortNames names;
    int portNumber = 1;
    QString error;
    if (!choosePort(args.port, &names, &portNumber, &error)) {
        usageError(error);
        return status::badInput;
    }

    CliOperator::Options opOptions;
    opOptions.yes = args.yes;
    opOptions.quiet = args.quiet;
    opOptions.canAsk = terminal::stdinIsTerminal();
    opOptions.showProgress = terminal::stderrIsTerminal();
    CliOperator op(opOptions);
    QtSerialPort port(names);
    Unit unit(port, op);
    unit.portNumber = portNumber;
    // For the tests on the simulated unit, which needs no pauses: they run
    // on a tick of this many ms; the bounds on a silent unit stay as long.
    if (const int ms = qEnvironmentVariableIntValue("MARVOLEX_TEST_PAUSE_TICK_MS"); ms > 0)
        unit.ticker.setPauseTickMs(ms);
    // For the tests on a unit that never answers: each tick counts this
    // many, so that the bounds on its silence run out that much sooner.
    if (const int n = qEnvironmentVariableIntValue("MARVOLEX_TEST_TICKS_PER_EVENT"); n > 1)
        unit.ticker.setTicksPerEvent(n);
    HeaderFile headerFile(args.headerFile.isEmpty()
                              ? HeaderFile::defaultPath()
                              : QDir::cleanPath(QDir::current().absoluteFilePath(args.headerFile)));
    terminal::catchInterrupts();
    const Command *command = findCommand(args.command);
    if (command->usesHeaderFile && !prepareHeaderFile(headerFile, op))
        return status::badInput;
    CliContext context{unit, headerFile, op, args};
    const int result = command->run(context, args.operands);
    // A request the unit did not take (a wake-up answered with something
    // other than "!") is not shown by the window; here it is said, in the
    // session's own words, when the exchange did not complete.
    const LinkFailure failure = unit.lastFailure();
    if (result == status::notConnected && failure && !failure.shown && !terminal::interrupted())
        op.error(failure.message);
    std::fflush(stdout);
    if (terminal::interrupted()) {
        op.error(QStringLiteral("marvolex-cli: interrupted"));
        return status::interrupted;
    }
    return result;
}
