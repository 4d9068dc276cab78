#pragma once

#include "failure.h"

#include <QByteArray>
#include <QObject>

// The things the serial session needs of a port. The real one is
// QtSerialPort; tests may put a scripted port in its place.
class Port : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Port() override = default;

    // Selects "Com n" (1..4) for the next open.
    virtual void setPortNumber(int n) = 0;
    // The device "Com n" opens (/dev/ttyUSB0, COM3), for the messages.
    virtual QString device() const = 0;
    // Opens the selected port at 9600 8N1 with empty buffers; false when it
    // cannot, and problem() says why.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Why the last open failed, or that the line was lost since; None otherwise.
    virtual PortProblem problem() const = 0;
    // Queues the bytes for sending, adding nothing.
    virtual bool write(const QByteArray &bytes) = 0;
    // Received bytes not yet read.
    virtual qint64 bytesAvailable() const = 0;
    // Everything received so far, removed from the buffer.
    virtual QByteArray readAll() = 0;

signals:
    // New bytes arrived (lets a waiting session wake up instead of polling).
    void arrived();
    // The line went away while open (hang-up, device removed, port error).
    // The port is closed by then.
    void lost();
};
