#pragma once

#include "testclock.h"

#include "link/port.h"

#include <QList>

// A unit on a script: what it answers to each wake-up, how late, and whether
// it dribbles a reply out byte by byte. Late is counted in ticks of the
// test's clock.
class FakePort : public Port
{
    Q_OBJECT
public:
    explicit FakePort(TestClock &clock) : m_clock(clock) {}

    bool openable = true;
    bool writable = true; // false: every write is refused, as by a dead adapter
    int openCalls = 0;
    int lastNumber = 0;
    QByteArray written;
    QList<QByteArray> wakeReplies; // one per "}", in order; none left = silent
    int replyDelayTicks = 0; // 0: before the first tick of the wait

    PortProblem openProblem{PortProblem::Kind::NoSuchDevice, {}};

    void setPortNumber(int n) override { lastNumber = n; }
    QString device() const override { return QStringLiteral("/dev/ttyFAKE%1").arg(lastNumber); }
    bool open() override
    {
        ++openCalls;
        m_open = openable;
        m_problem = openable ? PortProblem{} : openProblem;
        m_buffer.clear();
        return m_open;
    }
    PortProblem problem() const override { return m_problem; }
    // The line goes: hang-up or the adapter pulled out.
    void hangUp()
    {
        if (!m_open)
            return;
        m_open = false;
        m_problem = {PortProblem::Kind::Lost, QStringLiteral("Device disappeared from the system")};
        emit lost();
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray &bytes) override
    {
        if (!m_open || !writable)
            return false;
        written += bytes;
        if (bytes == "}" && !wakeReplies.isEmpty())
            deliverAfter(wakeReplies.takeFirst(), replyDelayTicks);
        return true;
    }
    qint64 bytesAvailable() const override { return m_open ? m_buffer.size() : 0; }
    QByteArray readAll() override
    {
        const QByteArray b = m_buffer;
        m_buffer.clear();
        return b;
    }

    // Bytes arrive after `ticks`, all at once or one every `gapTicks`. The
    // last one arrives after ticks + gapTicks * (size - 1).
    void deliverAfter(const QByteArray &bytes, int ticks, int gapTicks = 0)
    {
        for (int i = 0; i < bytes.size(); ++i) {
            const QByteArray chunk = gapTicks > 0 ? bytes.mid(i, 1) : bytes;
            m_clock.after(ticks + gapTicks * i, [this, chunk] {
                if (!m_open)
                    return;
                m_buffer += chunk;
                emit arrived();
            });
            if (gapTicks == 0)
                break;
        }
    }
    // The line goes after `ticks`.
    void hangUpAfter(int ticks)
    {
        m_clock.after(ticks, [this] { hangUp(); });
    }

private:
    TestClock &m_clock;
    PortProblem m_problem;
    bool m_open = false;
    QByteArray m_buffer;
};
