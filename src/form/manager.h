#pragma once

#include "core/editorstate.h"
#include "core/headerfile.h"
#include "core/unit.h"

#include <QObject>
#include <QString>

class Operator;
class Port;

// The main window's form for the whole run: what the operator edits (the
// editor), the header file it is saved into, the download folder and the
// state of the download "Ok" button, and the unit the form's buttons talk
// to. The form's operations (this folder) read the form, call the unit's
// operations with typed values and show what they return; the window and the
// tests each make one Manager, the command line none.
class Manager : public QObject
{
    Q_OBJECT
public:
    Manager(Port &port, Operator &op, QObject *parent = nullptr);

    Unit unit;
    EditorState editor;
    HeaderFile headerFile;
    QString downloadFolder;

    Operator &op() { return unit.op(); }
    bool running() const { return unit.running(); }

    QString field(EditorField f) const { return editor.text(f); }
    void setField(EditorField f, const QString &t) { editor.setText(f, t); }

    // The download "Ok" button.
    bool downloadEnabled() const { return m_downloadEnabled; }
    void setDownloadEnabled(bool on);

signals:
    void downloadEnabledChanged(bool on);

private:
    bool m_downloadEnabled = false;
};
