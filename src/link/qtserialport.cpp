#include "qtserialport.h"

QtSerialPort::QtSerialPort(const PortNames &names, QObject *parent)
    : Port(parent), m_names(names)
{
    m_port.setReadBufferSize(1024);
    connect(&m_port, &QSerialPort::readyRead, this, &Port::arrived);
}

bool QtSerialPort::open()
{
    if (m_port.isOpen())
        m_port.close();
    m_port.setPortName(m_names.device(m_number));
    if (!m_port.open(QIODevice::ReadWrite))
        return false;
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_port.clear();
    return true;
}

void QtSerialPort::close()
{
    if (!m_port.isOpen())
        return;
    // Let what is queued reach the line before the port goes.
    if (m_port.bytesToWrite() > 0)
        m_port.waitForBytesWritten(500);
    m_port.close();
}

bool QtSerialPort::write(const QByteArray &bytes)
{
    if (!m_port.isOpen())
        return false;
    if (m_port.write(bytes) != bytes.size())
        return false;
    m_port.flush();
    return true;
}

qint64 QtSerialPort::bytesAvailable() const
{
    return m_port.isOpen() ? m_port.bytesAvailable() : 0;
}

QByteArray QtSerialPort::readAll()
{
    return m_port.isOpen() ? m_port.readAll() : QByteArray();
}
