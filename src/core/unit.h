#pragma once

#include "core/outcome.h"
#include "link/exchange.h"
#include "link/session.h"
#include "link/ticker.h"

#include <QObject>
#include <type_traits>
#include <utility>

class Operator;
class Port;

// The readout unit as the program talks to it: the port and the option
// ("Com n") it opens, the serial session and its tick counter, the operator
// who is shown and asked what an exchange needs, and the guard that lets one
// operation at a time talk to it. Every operation on the unit takes a Unit
// and typed values and runs through run(); the window's form, the command
// line and the tests each make one.
class Unit : public QObject
{
    Q_OBJECT
public:
    Unit(Port &port, Operator &op, QObject *parent = nullptr);

    Ticker ticker;
    int portNumber = 1;

    Port &port() { return m_port; }
    Operator &op() { return m_op; }
    SerialSession &session() { return m_session; }
    // What went wrong with the line in the latest operation (nothing when
    // it went well), for a front end's status sentence.
    LinkFailure lastFailure() const { return m_session.failure(); }
    // An operation holds the unit.
    bool running() const { return m_running; }

    // One operation at a time: an operation holds the unit while it runs;
    // one started meanwhile (a click during a wait) does not get it. A new
    // holder starts with what went wrong in the operation before forgotten.
    class Hold
    {
    public:
        explicit Hold(Unit &unit);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        explicit operator bool() const { return m_held; }

    private:
        Unit &m_unit;
        bool m_held;
    };

    // The one way an operation talks to the unit. While another operation
    // holds the unit `work` does not run and the result is Busy. Otherwise
    // the unit is held while `work` runs, and `work` gets the exchange,
    // which ends the session on every way out of it.
    template <class Work>
    auto run(Work &&work) -> std::invoke_result_t<Work, Exchange &>
    {
        using Result = std::invoke_result_t<Work, Exchange &>;
        const Hold hold(*this);
        if (!hold)
            return busy<Result>();
        Exchange exchange(m_session);
        return std::forward<Work>(work)(exchange);
    }

signals:
    void runningChanged(bool running);

private:
    template <class Result>
    static Result busy()
    {
        if constexpr (std::is_same_v<Result, Outcome>) {
            return Outcome::Busy;
        } else {
            Result r;
            r.outcome = Outcome::Busy;
            return r;
        }
    }
    Port &m_port;
    Operator &m_op;
    SerialSession m_session;
    bool m_running = false;
};
