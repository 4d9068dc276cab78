#pragma once

#include <QString>

// What the serial session shows while it works: the busy indicator and its
// own reports (a silent unit, a port that does not open, a lost line). The
// operator of the program's core is one.
class SessionObserver
{
public:
    virtual ~SessionObserver() = default;
    // An error report: critical icon, one OK button.
    virtual void alert(const QString &text) = 0;
    // The "WAIT DATA TRANSMISSION ONGOING" indicator.
    virtual void setBusy(bool busy) = 0;
};
