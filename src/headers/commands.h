#pragma once

#include "link/protocol.h"

#include <QByteArray>
#include <optional>

class Manager;

// "C" + the two upper-case hexadecimal digits of n-1 + "000", then the eleven
// header boxes (Text3, Text4, Text5, Text6, Text13, Text7, Text8, Text9,
// Text10, Text11, Text12) as they stand, without the carriage return that the
// session adds. Nothing for a block outside 1..30.
std::optional<QByteArray> headerWriteCommand(const Manager &m, int block);

// Ends a programming run: "b000F500" (the session adds the carriage return).
inline const QByteArray closingCommand = protocol::closing();
