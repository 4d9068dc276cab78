#include "ticker.h"

Ticker::Ticker(int intervalMs, QObject *parent) : QObject(parent)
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
    ++m_count;
    if (m_count > wrapAbove)
        m_count = 0;
    emit ticked();
}
