#pragma once

#include "port.h"
#include "portnames.h"

#include <QSerialPort>

// The real serial line: 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control.
class QtSerialPort : public Port
{
    Q_OBJECT
public:
    explicit QtSerialPort(const PortNames &names, QObject *parent = nullptr);

    void setPortNumber(int n) override { m_number = n; }
    QString device() const override { return m_names.device(m_number); }
    bool open() override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    PortProblem problem() const override { return m_problem; }
    bool write(const QByteArray &bytes) override;
    qint64 bytesAvailable() const override;
    QByteArray readAll() override;

    QString deviceFor(int n) const { return m_names.device(n); }
    // Which device each option opens from the next open on.
    void setNames(const PortNames &names) { m_names = names; }

    // What QSerialPort's error on opening `device` means to the operator.
    static PortProblem classify(QSerialPort::SerialPortError error, const QString &errorString,
                                const QString &device);

private:
    void onError(QSerialPort::SerialPortError error);

    PortNames m_names;
    int m_number = 1;
    QSerialPort m_port;
    PortProblem m_problem;
    bool m_opening = false;
};
