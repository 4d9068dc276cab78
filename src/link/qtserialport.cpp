#include "qtserialport.h"

#include <QFileInfo>

QtSerialPort::QtSerialPort(const PortNames &names, QObject *parent)
    : Port(parent), m_names(names)
{
    m_port.setReadBufferSize(1024);
    connect(&m_port, &QSerialPort::readyRead, this, &Port::arrived);
    connect(&m_port, &QSerialPort::errorOccurred, this, &QtSerialPort::onError);
}

PortProblem QtSerialPort::classify(QSerialPort::SerialPortError error, const QString &errorString,
                                   const QString &device)
{
    switch (error) {
    case QSerialPort::NoError:
        return {};
    case QSerialPort::DeviceNotFoundError:
        return {PortProblem::Kind::NoSuchDevice, errorString};
    case QSerialPort::PermissionError: {
        // QSerialPort says "permission" both for a device we may not open and
        // for one another program holds (its lock file, or the exclusive
        // mode of the line); a device we could open is the second.
        const QFileInfo info(device);
        const bool busy = errorString.contains(QLatin1String("lock"), Qt::CaseInsensitive)
            || errorString.contains(QLatin1String("busy"), Qt::CaseInsensitive)
            || (info.exists() && info.isReadable() && info.isWritable());
        return {busy ? PortProblem::Kind::InUse : PortProblem::Kind::PermissionDenied, errorString};
    }
    case QSerialPort::OpenError:
        return {PortProblem::Kind::InUse, errorString};
    default:
        return {PortProblem::Kind::Other, errorString};
    }
}

bool QtSerialPort::open()
{
    if (m_port.isOpen())
        m_port.close();
    m_problem = {};
    const QString name = device();
    m_port.setPortName(name);
    m_opening = true;
    const bool opened = m_port.open(QIODevice::ReadWrite);
    m_opening = false;
    if (!opened) {
        m_problem = classify(m_port.error(), m_port.errorString(), name);
        if (!QFileInfo::exists(name) && m_problem.kind != PortProblem::Kind::InUse)
            m_problem.kind = PortProblem::Kind::NoSuchDevice;
        return false;
    }
    const bool set = m_port.setBaudRate(QSerialPort::Baud9600)
        && m_port.setDataBits(QSerialPort::Data8)
        && m_port.setParity(QSerialPort::NoParity)
        && m_port.setStopBits(QSerialPort::OneStop)
        && m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!set) {
        m_problem = {PortProblem::Kind::SettingsRefused, m_port.errorString()};
        m_port.close();
        return false;
    }
    m_port.clear();
    return true;
}

void QtSerialPort::onError(QSerialPort::SerialPortError error)
{
    if (m_opening || !m_port.isOpen())
        return;
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::DeviceNotFoundError:
        break;
    default:
        return;
    }
    // The line is gone (hang-up, adapter pulled out). Closed at once: a
    // port left open in this state may report readiness for ever.
    m_problem = {PortProblem::Kind::Lost, m_port.errorString()};
    m_port.close();
    emit lost();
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
