#pragma once

#include "editorstate.h"
#include "core/blockheader.h"
#include "core/headerfile.h"
#include "link/session.h"
#include "link/ticker.h"

#include <QObject>
#include <QString>

class Operator;
class Port;

// Everything the main window holds for the whole run: what the operator
// edits (the editor), the header file, the port and its tick counter, the block numbers and the download
// folder. Every operation works on one Manager; the window, the command-line
// front end and the tests each make one.
class Manager : public QObject
{
    Q_OBJECT
public:
    Manager(Port &port, Operator &op, QObject *parent = nullptr);

    EditorState editor;
    Ticker ticker;
    HeaderFile headerFile;

    int portNumber = 1;
    QString downloadFolder;

    Port &port() { return m_port; }
    Operator &op() { return m_op; }
    SerialSession &session() { return m_session; }
    // What went wrong with the line in the latest operation (nothing when
    // it went well), for a front end's status sentence.
    LinkFailure lastFailure() const { return m_session.failure(); }

    QString field(EditorField f) const { return editor.text(f); }
    void setField(EditorField f, const QString &t) { editor.setText(f, t); }

    // The download "Ok" button.
    bool downloadEnabled() const { return m_downloadEnabled; }
    void setDownloadEnabled(bool on);

    // One operation at a time: an operation that talks to the unit or the
    // header file holds this while it runs; a second one started meanwhile
    // (a click during a wait) is refused.
    class Exclusive
    {
    public:
        explicit Exclusive(Manager &m);
        ~Exclusive();
        Exclusive(const Exclusive &) = delete;
        Exclusive &operator=(const Exclusive &) = delete;
        explicit operator bool() const { return m_held; }

    private:
        Manager &m_m;
        bool m_held;
    };
    bool running() const { return m_running; }

signals:
    void downloadEnabledChanged(bool on);
    void runningChanged(bool running);

private:
    Port &m_port;
    Operator &m_op;
    SerialSession m_session;
    bool m_downloadEnabled = false;
    bool m_running = false;
};
