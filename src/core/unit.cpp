#include "unit.h"

#include "operator.h"

Unit::Unit(Port &port, Operator &op, QObject *parent)
    : QObject(parent), m_port(port), m_op(op), m_session(port, ticker, op)
{
}

Unit::Hold::Hold(Unit &unit) : m_unit(unit), m_held(!unit.m_running)
{
    if (m_held) {
        // A new operation: what went wrong in the one before is forgotten.
        m_unit.m_session.clearFailure();
        m_unit.m_running = true;
        emit m_unit.runningChanged(true);
    }
}

Unit::Hold::~Hold()
{
    if (m_held) {
        m_unit.m_running = false;
        emit m_unit.runningChanged(false);
    }
}
