#include "manager.h"

#include "core/delayfilter.h"
#include "core/operator.h"

Manager::Manager(Port &port, Operator &op, QObject *parent) : QObject(parent), unit(port, op)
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
