#pragma once

#include <QList>
#include <QString>

// One serial port as the system reports it.
struct PortEntry
{
    QString device;       // what to open: /dev/ttyUSB0, COM3
    QString description;  // "FT232R USB UART", ...
    QString manufacturer;
    QString serialNumber;
    int vendorId = -1;    // USB ids; -1 when the port is not a USB device
    int productId = -1;
};

// The serial ports of this computer, sorted by device.
QList<PortEntry> availablePortEntries();

// "0403" (four lower-case hex digits), or empty for -1.
QString usbId(int id);
// The table `marvolex-cli ports` prints: a heading line, then one line per
// port; a line saying so when there is none.
QString portTable(const QList<PortEntry> &entries);
// What to show beside an option: "/dev/ttyUSB0 (FT232R USB UART)", or the
// device alone when there is no description.
QString portLabel(const QString &device, const QString &description);
// Whether `device` is there now: reported by the system, or a file (a
// pseudo-terminal or a link to one) that exists.
bool portPresent(const QString &device, const QList<PortEntry> &entries);
