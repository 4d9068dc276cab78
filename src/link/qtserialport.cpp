#include "qtserialport.h"

#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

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
    return m_port.isOpen() ? m_port.bytesAvailable() + driverBytes() : 0;
}

// At 9600 baud a reply arrives a byte a millisecond, and a wake-up for each
// byte costs more than the byte. On Linux the line can be told how many bytes
// to gather before it reports them (VMIN, with no timer): the program then
// wakes once for a whole reply. The ticks of the session's wait still see the
// bytes come in (driverBytes), so its silence and deadline bounds hold, and a
// hang-up is reported at once whatever VMIN says.
void QtSerialPort::expect(int bytes)
{
#ifdef Q_OS_LINUX
    if (!m_port.isOpen())
        return;
    const int fd = int(m_port.handle());
    termios t{};
    if (fd < 0 || ::tcgetattr(fd, &t) != 0)
        return;
    const cc_t vmin = cc_t(qBound(1, bytes, 255));
    if (t.c_cc[VMIN] == vmin && t.c_cc[VTIME] == 0)
        return;
    t.c_cc[VMIN] = vmin;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &t);
#else
    Q_UNUSED(bytes);
#endif
}

qint64 QtSerialPort::driverBytes() const
{
#ifdef Q_OS_LINUX
    int queued = 0;
    const int fd = int(m_port.handle());
    if (fd >= 0 && ::ioctl(fd, FIONREAD, &queued) == 0 && queued > 0)
        return queued;
#endif
    return 0;
}

QByteArray QtSerialPort::readAll()
{
    if (!m_port.isOpen())
        return {};
    QByteArray bytes = m_port.readAll();
#ifdef Q_OS_LINUX
    // What the driver still holds (a tick may come before the line reports
    // a gathered reply) is read here, so nothing is left behind.
    if (const qint64 queued = driverBytes(); queued > 0) {
        QByteArray more(queued, Qt::Uninitialized);
        const ssize_t got = ::read(int(m_port.handle()), more.data(), size_t(queued));
        if (got > 0)
            bytes += more.left(got);
    }
#endif
    return bytes;
}
