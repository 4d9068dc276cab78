/*
 * Counts ticks driven by a precise QTimer: each timer event adds m_ticksPerEvent ticks, wrapping
 * above wrapAbove to 0 and emitting ticked() per tick.
 */
#include "ticker.h"

Ticker::Ticker(int intervalMs, QObject *parent) : QObject(parent), m_intervalMs(intervalMs)
{
    m_timer.setInterval(intervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Ticker::tick);
}

void Ticker::enable()
{
    if (!m_timer.isActive())
        m_timer.start();
}

void Ticker::tick()
{
    for (int i = 0; i < m_ticksPerEvent; ++i) {
        ++m_count;
        if (m_count > wrapAbove)
            m_count = 0;
        emit ticked();
    }
}

void Ticker::setPauseTickMs(int ms)
{
    m_timer.setInterval(ms > 0 ? ms : m_intervalMs);
}

int Ticker::boundTicks(int ticks) const
{
    const int runsAt = qMax(1, m_timer.interval());
    // 30 full ticks of 100 ms with the timer at 10 ms: 3000 ms, rounded up, is 300 timer ticks.
    const qint64 ms = qint64(ticks) * qMax(1, m_intervalMs);
    return int((ms + runsAt - 1) / runsAt);
}
