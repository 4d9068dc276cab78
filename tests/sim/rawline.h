#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// A plain POSIX client on the simulator's pseudo-terminal: raw mode, bytes in
// and out exactly as given, reads bounded by a time-out.
class RawLine {
public:
    explicit RawLine(const QString &device)
    {
        m_fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return;
        termios t{};
        ::tcgetattr(m_fd, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_fd, TCSANOW, &t);
    }
    ~RawLine() { close(); }
    RawLine(const RawLine &) = delete;
    RawLine &operator=(const RawLine &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    bool write(const QByteArray &bytes)
    {
        const ssize_t n = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
        if (n > 0)
            m_written.append(bytes.constData(), n);
        return n == bytes.size();
    }

    // Every byte written on this line so far, in order.
    const QByteArray &written() const { return m_written; }

    // Reads until `count` bytes have come or `timeoutMs` has passed.
    QByteArray read(int count, int timeoutMs = 3000)
    {
        QByteArray got;
        const QDeadlineTimer deadline(timeoutMs);
        while (got.size() < count && !deadline.hasExpired()) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
                continue;
            char buffer[256];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
        }
        return got;
    }

    // Whatever is waiting on the line now, without waiting for more.
    QByteArray readNow()
    {
        QByteArray got;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0)
            got.append(buffer, n);
        return got;
    }

    // "}" and its answer (one byte expected).
    QByteArray wake(int timeoutMs = 3000)
    {
        write("}");
        return read(1, timeoutMs);
    }

    // Wake-up, then the command with its carriage return; returns the reply
    // (up to `replyBytes`), or what the wake-up drew when it was not "!".
    QByteArray command(const QByteArray &text, int replyBytes, int timeoutMs = 3000)
    {
        const QByteArray answer = wake(timeoutMs);
        if (answer != "!")
            return "wake:" + answer;
        write(text + '\r');
        return replyBytes > 0 ? read(replyBytes, timeoutMs) : QByteArray();
    }

private:
    int m_fd = -1;
    QByteArray m_written;
};
