#pragma once

#include "survey/tube.h"

#include <QStringList>

struct CliContext;

// The commands on a tube over time: its settings (`tube`) and its history
// (`history`, with --csv and --pdf). The history's exit status is the newest
// survey's state.
namespace cmd {
int tube(CliContext &c, const QStringList &args);
int history(CliContext &c, const QStringList &args);
int diagnose(CliContext &c, const QStringList &args);
} // namespace cmd

namespace status {
constexpr int tubeAlert = 3; // history: the newest survey is past an alert level
constexpr int tubeAlarm = 4; // history: ... past an alarm level
} // namespace status

// The exit status of a tube in `level`: done, tubeAlert or tubeAlarm.
int tubeStatus(TubeState::Level level);
