#pragma once

#include <QStringList>

struct CliContext;

// Exit statuses of marvolex-cli.
namespace status {
constexpr int done = 0;
constexpr int notConnected = 1; // the unit did not answer or the exchange ended early
constexpr int badInput = 2;     // bad command line or bad input
constexpr int cancelled = 3;    // the confirmation was refused
constexpr int interrupted = 130;
} // namespace status

// The commands that run one of the window's operations with the unit, or
// read the header file. Each returns the exit status; results go to standard
// output, messages through the operator.
namespace cmd {
int download(CliContext &c, const QStringList &args);
int readBlock(CliContext &c, const QStringList &args);
int readAll(CliContext &c, const QStringList &args);
int setBlock(CliContext &c, const QStringList &args);
int setAll(CliContext &c, const QStringList &args);
int resetBlock(CliContext &c, const QStringList &args);
int totalReset(CliContext &c, const QStringList &args);
int readClock(CliContext &c, const QStringList &args);
int writeClock(CliContext &c, const QStringList &args);
int writeDelay(CliContext &c, const QStringList &args);
int resetGz(CliContext &c, const QStringList &args);
int headers(CliContext &c, const QStringList &args);
int ports(CliContext &c, const QStringList &args);
} // namespace cmd
