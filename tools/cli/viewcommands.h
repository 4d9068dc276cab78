#pragma once

#include <QStringList>

struct CliContext;

// The commands that look at an archived survey: its check, its comparison
// with a baseline and its report. No unit needed.
namespace cmd {
// Prints the verdict and the flags, one a line; exit status 1 when there are any.
int check(CliContext &c, const QStringList &args);
// Prints the comparison with BASE_ID, or with the tube's baseline.
int compare(CliContext &c, const QStringList &args);
// Writes the one-page PDF report.
int report(CliContext &c, const QStringList &args);
} // namespace cmd

// Whether the command line runs a command that draws pages (it then needs a
// GUI application, on the off-screen platform when there is no display).
bool drawsPages(int argc, char **argv);
