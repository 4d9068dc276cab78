#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Which device each of the options "Com 1" to "Com 4" opens. On Windows
// "Com n" is COMn; elsewhere it is /dev/ttyS(n-1) unless mapped to another
// device (a USB adapter, the simulator's pseudo-terminal).
class PortNames
{
public:
    QString device(int n) const;
    void map(int n, const QString &device) { m_map[n] = device; }
    void unmap(int n) { m_map.remove(n); }
    bool isMapped(int n) const { return m_map.contains(n); }

    // Takes "n=DEVICE" as given after --port; false with a message when malformed.
    bool parse(const QString &arg, QString *error);
    // Picks every --port n=DEVICE out of the arguments; false with a message when malformed.
    bool parseArguments(const QStringList &args, QString *error);

private:
    QMap<int, QString> m_map;
};
