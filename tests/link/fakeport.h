#pragma once

#include "link/port.h"

#include <QList>
#include <QTimer>

// A unit on a script: what it answers to each wake-up, how late, and whether
// it dribbles a reply out byte by byte.
class FakePort : public Port
{
    Q_OBJECT
public:
    bool openable = true;
    int openCalls = 0;
    int lastNumber = 0;
    QByteArray written;
    QList<QByteArray> wakeReplies; // one per "}", in order; none left = silent
    int replyDelayMs = 20;

    void setPortNumber(int n) override { lastNumber = n; }
    bool open() override
    {
        ++openCalls;
        m_open = openable;
        m_buffer.clear();
        return m_open;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray &bytes) override
    {
        if (!m_open)
            return false;
        written += bytes;
        if (bytes == "}" && !wakeReplies.isEmpty())
            deliverLater(wakeReplies.takeFirst(), replyDelayMs);
        return true;
    }
    qint64 bytesAvailable() const override { return m_open ? m_buffer.size() : 0; }
    QByteArray readAll() override
    {
        const QByteArray b = m_buffer;
        m_buffer.clear();
        return b;
    }

    // Bytes arrive after `delayMs`, all at once or one every `gapMs`.
    void deliverLater(const QByteArray &bytes, int delayMs, int gapMs = 0)
    {
        for (int i = 0; i < bytes.size(); ++i) {
            const QByteArray chunk = gapMs > 0 ? bytes.mid(i, 1) : bytes;
            QTimer::singleShot(delayMs + gapMs * i, this, [this, chunk] {
                if (!m_open)
                    return;
                m_buffer += chunk;
                emit arrived();
            });
            if (gapMs == 0)
                break;
        }
    }

private:
    bool m_open = false;
    QByteArray m_buffer;
};
