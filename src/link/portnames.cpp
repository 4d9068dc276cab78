/*
 * Maps the options Com 1 to Com 4 to device names. Overrides come from --port arguments, and an
 * unmapped option falls back to the platform's default name.
 */
#include "portnames.h"

QString PortNames::device(int n) const
{
    if (m_map.contains(n))
        return m_map.value(n);
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(n);
#else
    // Com 1 is /dev/ttyS0, so n=3 gives /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
}

bool PortNames::parse(const QString &arg, QString *error)
{
    const int eq = arg.indexOf(u'=');
    bool ok = false;
    const int n = eq > 0 ? arg.left(eq).toInt(&ok) : 0;
    const QString dev = eq > 0 ? arg.mid(eq + 1) : QString();
    // These are rejected: "3" (no '='), "=/dev/x" (nothing before '='), "5=/dev/x" and "3=". By
    // contrast, "2=/dev/ttyUSB0" maps Com 2.
    if (!ok || n < 1 || n > 4 || dev.isEmpty()) {
        if (error)
            *error = QStringLiteral("--port takes n=DEVICE with n from 1 to 4, not \"%1\"").arg(arg);
        return false;
    }
    // When the same n is given more than once, the last device wins.
    m_map[n] = dev;
    return true;
}

bool PortNames::parseArguments(const QStringList &args, QString *error)
{
    // Arguments other than --port are passed over, and the first malformed --port stops the scan.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--port")) {
            if (i + 1 >= args.size()) {
                if (error)
                    *error = QStringLiteral("--port needs n=DEVICE");
                return false;
            }
            if (!parse(args[++i], error))
                return false;
        } else if (a.startsWith(QLatin1String("--port="))) {
            if (!parse(a.mid(7), error))
                return false;
        }
    }
    return true;
}
