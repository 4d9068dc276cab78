#include "wakeforsetting.h"

#include "core/manager.h"

bool wakeForSetting(Manager &m)
{
    SerialSession &s = m.session();
    s.begin(m.portNumber);
    const SerialSession::Wake wake = s.wakeUp();
    if (wake == SerialSession::Wake::NotReady)
        s.end();
    return wake == SerialSession::Wake::Ready;
}

bool sendSetting(Manager &m, const QByteArray &command, int ticks)
{
    if (!wakeForSetting(m))
        return false;
    SerialSession &s = m.session();
    s.send(command);
    s.pause(ticks);
    s.end();
    return true;
}
