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

    // Starts the timer if it is not running already. A ticker of its own
    // (a test's clock that it moves itself) starts and stops its ticks here.
    virtual void enable();
    virtual void disable() { m_timer.stop(); }
    virtual bool enabled() const { return m_timer.isActive(); }
    // The length of a tick as the session's bounds count it.
    int intervalMs() const { return m_intervalMs; }

    // The timer runs every `ms` instead (tests): the fixed pauses, counted
    // in ticks, go by that much faster, while the bounds on the unit's
    // silence and on a reply, converted by boundTicks(), keep lasting as
    // long as on the full tick. 0 gives the full tick back.
    void setPauseTickMs(int ms);
    // A bound of `ticks` full ticks in the ticks the timer runs at.
    int boundTicks(int ticks) const;
    // Each timer event counts as `n` ticks from now on (tests: a silence the
    // test made the unit keep need not be waited out at its real length).
    // 1, the usual, gives the count back; at most 1000.
    void setTicksPerEvent(int n) { m_ticksPerEvent = qBound(1, n, 1000); }

public slots:
    void tick();

signals:
    void ticked();

private:
    QTimer m_timer;
    int m_intervalMs;
    int m_count = 0;
    int m_ticksPerEvent = 1;
};
