/*
 * Lists the computer's serial ports from QSerialPortInfo, formats them as an aligned text table,
 * and tells whether a given device is present. availablePortEntries gathers and sorts the entries
 * that portTable and portPresent then read. usbId formats the vendor and product ids that the
 * table shows.
 */
#include "portlist.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

// The name QSerialPort opens: the port name on Windows (COM3), the device
// file elsewhere.
QString deviceOf(const QSerialPortInfo &info)
{
#ifdef Q_OS_WIN
    return info.portName();
#else
    return info.systemLocation();
#endif
}

QString column(const QString &text, int width)
{
    return text.leftJustified(width, u' ');
}

} // namespace

QList<PortEntry> availablePortEntries()
{
    QList<PortEntry> entries;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        PortEntry e;
        e.device = deviceOf(info);
        e.description = info.description().trimmed();
        e.manufacturer = info.manufacturer().trimmed();
        e.serialNumber = info.serialNumber().trimmed();
        if (info.hasVendorIdentifier())
            e.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            e.productId = info.productIdentifier();
        entries << e;
    }
    // Sorting by length first also mixes device families: /dev/ttyS1 (10 characters) comes before
    // /dev/ttyACM0 (12).
    std::sort(entries.begin(), entries.end(), [](const PortEntry &a, const PortEntry &b) {
        // COM10 after COM9, ttyUSB10 after ttyUSB9
        if (a.device.size() != b.device.size())
            return a.device.size() < b.device.size();
        return a.device < b.device;
    });
    return entries;
}

QString usbId(int id)
{
    if (id < 0)
        return {};
    // The id is written in base 16 and padded to four digits, so 1027 gives "0403".
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

QString portTable(const QList<PortEntry> &entries)
{
    if (entries.isEmpty())
        return QStringLiteral("No serial ports found.\n");
    const QStringList heading{QStringLiteral("DEVICE"), QStringLiteral("DESCRIPTION"),
                              QStringLiteral("MANUFACTURER"), QStringLiteral("SERIAL"),
                              QStringLiteral("VID:PID")};
    QList<QStringList> rows{heading};
    for (const PortEntry &e : entries) {
        // The column is empty only when both ids are missing; when one is missing, its side is
        // left blank, as in ":6001".
        const QString ids = e.vendorId >= 0 || e.productId >= 0
            ? QStringLiteral("%1:%2").arg(usbId(e.vendorId), usbId(e.productId))
            : QString();
        rows << QStringList{e.device, e.description, e.manufacturer, e.serialNumber, ids};
    }
    // Each column is as wide as its longest cell, heading included, and every column but the last
    // gets two extra spaces.
    QList<int> widths(heading.size(), 0);
    for (const QStringList &r : rows)
        for (int c = 0; c < r.size(); ++c)
            widths[c] = std::max(widths[c], int(r[c].size()));
    QString out;
    for (const QStringList &r : rows) {
        QString line;
        for (int c = 0; c < r.size(); ++c)
            line += c + 1 < r.size() ? column(r[c], widths[c] + 2) : r[c];
        // trimmed() removes the padding left behind when the last columns of a row are empty.
        out += line.trimmed() + u'\n';
    }
    return out;
}

QString portLabel(const QString &device, const QString &description)
{
    if (description.isEmpty())
        return device;
    return QStringLiteral("%1 (%2)").arg(device, description);
}

bool portPresent(const QString &device, const QList<PortEntry> &entries)
{
    for (const PortEntry &e : entries)
        if (e.device == device)
            return true;
#ifdef Q_OS_WIN
    return false;
#else
    // Outside Windows, a device file that exists counts as present even when the system does not
    // list it; on Windows only listed ports count.
    return QFileInfo::exists(device);
#endif
}
