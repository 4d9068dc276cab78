/*
 * Builds the sentences told to the operator for three link failures: a port that would not open, a
 * lost line, and an unexpected answer to a wake-up. Device names are shown with the platform's
 * native separators.
 */
#include "failure.h"

#include <QDir>

namespace linktext {

QString cannotOpen(const QString &device, const PortProblem &problem, const QString &group)
{
    const QString shown = QDir::toNativeSeparators(device);
    QString why;
    switch (problem.kind) {
    case PortProblem::Kind::NoSuchDevice:
        why = QStringLiteral("no such device");
        break;
    case PortProblem::Kind::PermissionDenied:
        why = QStringLiteral("permission denied");
        break;
    case PortProblem::Kind::InUse:
        why = QStringLiteral("already in use by another program");
        break;
    case PortProblem::Kind::SettingsRefused:
        why = QStringLiteral("it refused 9600 baud, 8 data bits, no parity, 1 stop bit");
        break;
    // Kinds with no fixed wording fall back to the port's own detail, or to "unknown error" when
    // it gave none.
    case PortProblem::Kind::None:
    case PortProblem::Kind::Lost:
    case PortProblem::Kind::Other:
        why = problem.detail.isEmpty() ? QStringLiteral("unknown error") : problem.detail;
        break;
    }
    QString text = QStringLiteral("Attention: cannot open %1: %2").arg(shown, why);
#ifdef Q_OS_LINUX
    // Only on Linux, and only for a refused permission, is the group advice added, on a second
    // line.
    if (problem.kind == PortProblem::Kind::PermissionDenied) {
        // Serial devices belong to a group (dialout on most systems) whose
        // members may open them; membership counts from the next login.
        const QString owner = group.isEmpty() || group == u"root" ? QStringLiteral("dialout") : group;
        text += QStringLiteral(
                    "\nAdd your user to the group \"%1\", which owns the port "
                    "(sudo usermod -a -G %1 $USER), then log out and in again.")
                    .arg(owner);
    }
#else
    Q_UNUSED(group);
#endif
    return text;
}

QString lineLost(const QString &device)
{
    return QStringLiteral("Attention: the line to %1 was lost").arg(QDir::toNativeSeparators(device));
}

QString unexpectedAnswer(const QString &answer)
{
    // The answer is inserted unchanged, so any escaping of non-printable bytes must be done before
    // it is passed in.
    return QStringLiteral("Attention: the unit answered \"%1\" to a wake-up instead of \"!\"; "
                          "the command it guarded was not sent")
        .arg(answer);
}

} // namespace linktext
