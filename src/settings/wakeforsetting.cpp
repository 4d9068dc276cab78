/*
 * Opens the unit's session and wakes it; sendSetting sends its command and pauses only when the
 * wake-up came back Ready.
 */
#include "wakeforsetting.h"

#include "core/unit.h"

bool wakeForSetting(Unit &unit, Exchange &x)
{
    SerialSession &s = x.begin(unit.portNumber);
    const SerialSession::Wake wake = s.wakeUp();
    // Only NotReady ends the exchange here.
    if (wake == SerialSession::Wake::NotReady)
        x.finish();
    return wake == SerialSession::Wake::Ready;
}

bool sendSetting(Unit &unit, Exchange &x, const QByteArray &command, int ticks)
{
    if (!wakeForSetting(unit, x))
        return false;
    SerialSession &s = x.session();
    s.send(command);
    s.pause(ticks);
    return true;
}
