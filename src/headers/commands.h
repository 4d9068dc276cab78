#pragma once

#include "core/blockheader.h"
#include "link/protocol.h"

#include <QByteArray>
#include <optional>

// "C" + the two upper-case hexadecimal digits of n-1 + "000", then the ten
// header fields of `header` as the editor shows them (client, site, tube
// number, depth in metres and tenths, step, guides, north, readout number,
// the first six characters of the date and of the time), without the
// carriage return that the session adds. Nothing for a block outside 1..30.
std::optional<QByteArray> headerWriteCommand(int block, const BlockHeader &header);

// Ends a programming run: "b000F500" (the session adds the carriage return).
inline const QByteArray closingCommand = protocol::closing();
