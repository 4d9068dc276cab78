#include "manager.h"

#include "operator.h"
#include "delayfilter.h"

Manager::Manager(Port &port, Operator &op, QObject *parent)
    : QObject(parent), m_port(port), m_op(op), m_session(port, ticker, op)
{
    // The delay holds a delay or nothing: every change of it, typed or put
    // there by the program, goes through its filter. Setting it again finds
    // nothing more to change.
    connect(&editor, &EditorState::changed, this, [this](EditorField f, const QString &) {
        if (f == EditorField::delay)
            setField(EditorField::delay, filteredDelay(field(EditorField::delay)));
    });
}

void Manager::setDownloadEnabled(bool on)
{
    if (m_downloadEnabled == on)
        return;
    m_downloadEnabled = on;
    emit downloadEnabledChanged(on);
}

Manager::Exclusive::Exclusive(Manager &m) : m_m(m), m_held(!m.m_running)
{
    if (m_held) {
        // A new operation: what went wrong in the one before is forgotten.
        m_m.m_session.clearFailure();
        m_m.m_running = true;
        emit m_m.runningChanged(true);
    }
}

Manager::Exclusive::~Exclusive()
{
    if (m_held) {
        m_m.m_running = false;
        emit m_m.runningChanged(false);
    }
}
