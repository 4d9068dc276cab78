#pragma once

#include "core/operator.h"

// The operator at a terminal, or a script in his place: the window's messages
// on standard error, confirmations asked on the terminal (or answered by
// --yes), progress as a line that rewrites itself.
class CliOperator : public Operator
{
public:
    struct Options
    {
        bool yes = false;        // answer OK to every confirmation
        bool quiet = false;      // no progress, no informational lines
        bool canAsk = false;     // standard input is a terminal
        bool showProgress = false; // standard error is a terminal
    };

    explicit CliOperator(const Options &options) : m_options(options) {}

    void alert(const QString &text) override;
    void notice(const QString &text) override;
    bool confirm(const QString &text) override;
    void setBusy(bool) override {}
    void progress(int done, int total) override;

    // An informational line on standard error, unless --quiet.
    void inform(const QString &text);
    // A line on standard error that --quiet does not silence.
    void error(const QString &text);

private:
    void endProgressLine();

    Options m_options;
    int m_progressWidth = 0; // characters of the progress line on screen
};
