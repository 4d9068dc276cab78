#pragma once

#include "core/editorstate.h"

#include <QObject>
#include <array>

class Manager;
class QLineEdit;
class QWidget;

// The one place where the editor's fields meet the main window's line edits:
// each field's box by its object name ("Text3" is the client), the text kept
// the same both ways, and what leaving a box checks or tidies.
class EditorBinding : public QObject
{
    Q_OBJECT
public:
    explicit EditorBinding(QObject *parent);
    ~EditorBinding() override;

    // The line edit of `field`, made once, named and sized for it.
    QLineEdit *make(EditorField field, QWidget *parent);
    QLineEdit *edit(EditorField field) const { return m_edits[size_t(field)]; }
    // The boxes get what the editor holds and follow it both ways.
    void bind(Manager &manager);
    // Until the window has loaded, leaving a box checks nothing.
    void setChecking(bool on) { m_checking = on; }
    // What an exchange sends is read from the boxes: they wait for it to end.
    void setReadOnly(bool readOnly);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Manager *m_m = nullptr;
    std::array<QLineEdit *, editorFieldCount> m_edits{};
    bool m_checking = false;
};

// The object name of a field's box in the main window.
QString editorBoxName(EditorField field);
