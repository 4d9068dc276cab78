/*
 * Serves the Operator's alerts, notices, confirmations and progress at a terminal, all on standard
 * error. error first closes any progress line so a message never lands in the middle of it, and
 * only inform and progress are silenced by --quiet.
 */
#include "clioperator.h"

#include "terminal.h"

void CliOperator::alert(const QString &text)
{
    error(text);
}

void CliOperator::notice(const QString &text)
{
    // The window's plain messages are the refusals of bad input: kept under --quiet.
    error(text);
}

bool CliOperator::confirm(const QString &text)
{
    endProgressLine();
    // --yes answers without asking and echoes the question, unless --quiet.
    if (m_options.yes) {
        inform(text + QStringLiteral(" [y/N] y (--yes)"));
        return true;
    }
    if (m_options.canAsk)
        return terminal::askYesNo(text);
    // With no terminal to ask on, the question is printed and answered as a refusal.
    error(text);
    error(QStringLiteral("marvolex-cli: not confirmed: no terminal to ask on (--yes answers OK)"));
    return false;
}

void CliOperator::progress(int done, int total)
{
    if (m_options.quiet || !m_options.showProgress)
        return;
    if (total <= 0) {
        endProgressLine();
        return;
    }
    const QString line = QStringLiteral("lines %1/%2").arg(done).arg(total);
    // Blanks over whatever a longer earlier line left.
    const QString pad(qMax(0, m_progressWidth - int(line.size())), u' ');
    terminal::err(QStringLiteral("\r") + line + pad);
    m_progressWidth = int(line.size());
}

void CliOperator::inform(const QString &text)
{
    if (m_options.quiet)
        return;
    error(text);
}

void CliOperator::error(const QString &text)
{
    endProgressLine();
    terminal::err(text + u'\n');
}

void CliOperator::endProgressLine()
{
    if (m_progressWidth == 0)
        return;
    m_progressWidth = 0;
    terminal::err(QStringLiteral("\n"));
}
