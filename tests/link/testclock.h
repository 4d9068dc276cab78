#pragma once

#include "link/ticker.h"

#include <QTimer>
#include <functional>
#include <map>

// A ticker the test moves instead of the wall clock. While the session has
// it enabled it ticks once a turn of the event loop, as fast as the loop
// turns; what the test scheduled runs between two ticks (bytes arriving, a
// hang-up). A wait is then checked by the ticks it took, whatever the load
// on the machine: now() counts every tick since the clock was made, and
// lap() the ticks since the last lap.
class TestClock : public Ticker
{
public:
    explicit TestClock(int intervalMs = 100) : Ticker(intervalMs)
    {
        m_turn.setInterval(0);
        connect(&m_turn, &QTimer::timeout, this, &TestClock::turn);
    }

    void enable() override
    {
        if (!m_turn.isActive())
            m_turn.start();
    }
    void disable() override { m_turn.stop(); }
    bool enabled() const override { return m_turn.isActive(); }

    qint64 now() const { return m_now; }
    int lap()
    {
        const qint64 since = m_now - m_lap;
        m_lap = m_now;
        return int(since);
    }
    // `action` runs once `ticks` more ticks have gone by (0: before the
    // next tick); actions due together run in the order they were given.
    void after(int ticks, std::function<void()> action) { m_due.emplace(m_now + ticks, std::move(action)); }

private:
    // One turn: what is due runs (then the loop turns again, so a wait it
    // ends ends before another tick); otherwise one tick.
    void turn()
    {
        if (!m_due.empty() && m_due.begin()->first <= m_now) {
            while (!m_due.empty() && m_due.begin()->first <= m_now) {
                auto action = std::move(m_due.begin()->second);
                m_due.erase(m_due.begin());
                action();
            }
            return;
        }
        ++m_now;
        tick();
    }

    QTimer m_turn;
    qint64 m_now = 0;
    qint64 m_lap = 0;
    std::multimap<qint64, std::function<void()>> m_due;
};
