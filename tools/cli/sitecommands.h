#pragma once

#include <QStringList>

struct CliContext;

// The commands on every tube at once: `tubes` (the overview, exit status
// by the worst state) and `publish` (the overview and the tubes as a static
// web site).
namespace cmd {
int tubes(CliContext &c, const QStringList &args);
int publish(CliContext &c, const QStringList &args);
} // namespace cmd
