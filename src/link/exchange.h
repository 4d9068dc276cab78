#pragma once

#include "session.h"

// One exchange with the unit as an object: it begins when the operation
// starts talking (busy indicator on, port open) and, on every way out of the
// operation, the session is ended when the object goes (port closed, tick
// stopped, busy indicator hidden), unless the session ended itself already
// (a silent unit, a lost line).
class Exchange
{
public:
    explicit Exchange(SerialSession &session) : m_session(session) {}
    ~Exchange() { finish(); }
    Exchange(const Exchange &) = delete;
    Exchange &operator=(const Exchange &) = delete;

    // Busy indicator on, drawn before anything else happens.
    SerialSession &open()
    {
        m_session.showBusy();
        return m_session;
    }
    // The same, and port option `portNumber` opened.
    SerialSession &begin(int portNumber)
    {
        m_session.begin(portNumber);
        return m_session;
    }
    SerialSession &session() { return m_session; }
    // Ends the exchange now, when it is still under way: what the operation
    // does after this (its messages) is no longer part of it.
    void finish()
    {
        if (m_session.inExchange())
            m_session.end();
    }

private:
    SerialSession &m_session;
};
