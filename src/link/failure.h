#pragma once

#include <QString>

namespace text {
// The unit did not answer: the one report every operation shares.
inline const QString notConnected = QStringLiteral("Attention: Marvolex not connected");
} // namespace text

// Why an exchange with the unit went wrong, for the front ends that tell the
// operator in a sentence of their own (the command line's status line).
struct LinkFailure
{
    enum class Reason {
        None,
        CannotOpen,       // the port did not open or refused its settings
        Silent,           // the unit did not answer, or stopped in the middle of a reply
        UnexpectedAnswer, // the wake-up was answered with something other than "!"
        LineLost,         // hang-up, device removed, port error while open
        Stopped,          // the program is closing, or the operator interrupted
    };

    Reason reason = Reason::None;
    QString device;  // the port, e.g. /dev/ttyUSB0 or COM3
    QString detail;  // "permission denied", what the unit answered, ...
    QString message; // the sentence, in the program's style
    bool shown = false; // the message has been put in front of the operator

    explicit operator bool() const { return reason != Reason::None; }
};

// What went wrong when a port was opened, as the port reports it.
struct PortProblem
{
    enum class Kind { None, NoSuchDevice, PermissionDenied, InUse, SettingsRefused, Lost, Other };
    Kind kind = Kind::None;
    QString detail; // the system's own words, when there are any

    explicit operator bool() const { return kind != Kind::None; }
};

namespace linktext {
// "Attention: cannot open /dev/ttyUSB0: permission denied" and, on Linux, how
// to get the permission. `group` is the group that owns the device.
QString cannotOpen(const QString &device, const PortProblem &problem, const QString &group = {});
// "Attention: the line to /dev/ttyUSB0 was lost".
QString lineLost(const QString &device);
// Said of an answer other than "!" to a wake-up.
QString unexpectedAnswer(const QString &answer);
} // namespace linktext
