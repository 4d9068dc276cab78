#pragma once

#include <QObject>
#include <QTimer>

// The tick count and the 100 ms timer that drives it. Every wait of the serial
// session counts in these ticks. The counter runs 0..5000 and wraps.
class Ticker : public QObject
{
    Q_OBJECT
public:
    static constexpr int wrapAbove = 5000;

    explicit Ticker(int intervalMs = 100, QObject *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }
    void reset() { m_count = 0; }

    // Starts the timer if it is not running already.
    void enable();
    void disable() { m_timer.stop(); }
    bool enabled() const { return m_timer.isActive(); }
    int intervalMs() const { return m_timer.interval(); }

public slots:
    void tick();

signals:
    void ticked();

private:
    QTimer m_timer;
    int m_count = 0;
};
