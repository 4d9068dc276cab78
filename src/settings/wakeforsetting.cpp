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
