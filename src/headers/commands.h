#pragma once

#include "link/protocol.h"

#include <QByteArray>
#include <optional>

class Manager;

// "C" + the two upper-case hexadecimal digits of n-1 + "000", then the ten
// header fields as the editor holds them (client, site, tube number, depth in
// metres and tenths, step, guides, north, readout number, date, time), without the carriage return that the
// session adds. Nothing for a block outside 1..30.
std::optional<QByteArray> headerWriteCommand(const Manager &m, int block);

// Ends a programming run: "b000F500" (the session adds the carriage return).
inline const QByteArray closingCommand = protocol::closing();
