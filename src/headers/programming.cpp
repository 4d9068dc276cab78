#include "programming.h"

#include "commands.h"
#include "editor.h"
#include "editorio.h"
#include "core/headerfile.h"
#include "headerfileerrors.h"

#include "core/manager.h"
#include "core/operator.h"

namespace {

using Wake = SerialSession::Wake;

constexpr int setBlockPause = 4; // ticks after each command of Set Block
constexpr int setAllPause = 2;   // ticks after each command of Set All

} // namespace

Outcome setBlock(Manager &m)
{
    Manager::Exclusive guard(m);
    if (!guard)
        return Outcome::Busy;
    SerialSession &s = m.session();

    // The editor is stored as the block it showed before anything is asked,
    // so the operator's work is kept whatever the answer.
    if (!saveEditorHeader(m, Fields::All)) {
        reportHeaderFileUnwritable(m);
        return Outcome::BadInput;
    }
    // Only blocks 1 to 30 exist; nothing is sent for any other number.
    const int n = checkBlockNumber(m);
    if (!n)
        return Outcome::BadInput;
    BlockHeader stored;
    if (!m.headerFile.read(n, stored)) {
        reportHeaderFileUnreadable(m);
        return Outcome::BadInput;
    }
    if (!m.op().confirm(text::memoryLost))
        return Outcome::Cancelled;

    s.showBusy();
    // From here the editor is on the block it names, as the header file
    // holds it; the channel values keep what they showed.
    m.editor.currentBlock = n;
    m.setField(EditorField::block, twoDigits(n));
    loadEditorHeader(m, n, Fields::HeaderOnly);
    // Built now, from fields that each hold their whole field, so that typing
    // during the waits cannot send a header of the wrong length.
    const std::optional<QByteArray> command = headerWriteCommand(m, n);
    if (!command) { // n was checked above: never so
        s.hideBusy();
        return Outcome::BadInput;
    }

    s.openPort(m.portNumber);
    Wake wake = s.wakeUp();
    if (wake == Wake::NotConnected) {
        // Reported and closed. The fields keep block n's header, and so does
        // `currentBlock`: a later "+" stores them where they belong.
        m.setField(EditorField::block, twoDigits(1));
        return Outcome::NotConnected;
    }
    bool complete = s.sendIfReady(wake, *command, setBlockPause);

    s.showBusy();
    wake = s.wakeUp();
    if (wake == Wake::NotConnected)
        return Outcome::NotConnected;
    complete = s.sendIfReady(wake, closingCommand, setBlockPause) && complete;

    loadEditorHeader(m, n, Fields::All);
    s.end();
    return complete ? Outcome::Done : Outcome::Incomplete;
}

Outcome setAll(Manager &m)
{
    Manager::Exclusive guard(m);
    if (!guard)
        return Outcome::Busy;
    SerialSession &s = m.session();

    // All 30 headers go out: a file cut short would stop the run half-way.
    if (!allHeaderRecordsReadable(m)) {
        reportHeaderFileUnreadable(m);
        return Outcome::BadInput;
    }
    if (!m.op().confirm(text::memoryLost))
        return Outcome::Cancelled;

    s.showBusy();
    if (!saveEditorHeader(m, Fields::HeaderOnly)) {
        s.hideBusy();
        reportHeaderFileUnwritable(m);
        return Outcome::BadInput;
    }
    s.openPort(m.portNumber);

    const HeaderRun run = programAllHeaders(m, setAllPause, [&m, &s](int k) {
        if (!loadEditorHeader(m, k, Fields::HeaderOnly))
            return false;
        m.editor.currentBlock = k;
        m.setField(EditorField::block, twoDigits(k));
        // The editor shows block k before its header goes out.
        s.processEvents();
        return true;
    });
    switch (run) {
    case HeaderRun::Stopped:
        // The file changed under the run: blocks before k were sent.
        s.end();
        reportHeaderFileUnreadable(m);
        return Outcome::Incomplete;
    case HeaderRun::NotConnected:
        return Outcome::NotConnected;
    case HeaderRun::Complete:
    case HeaderRun::Skipped:
        break;
    }

    s.end();
    m.editor.currentBlock = 1;
    m.setField(EditorField::block, twoDigits(1));
    loadEditorHeader(m, 1, Fields::All);
    return run == HeaderRun::Complete ? Outcome::Done : Outcome::Incomplete;
}

HeaderRun programAllHeaders(Manager &m, int ticks, const std::function<bool(int)> &prepare)
{
    SerialSession &s = m.session();
    bool complete = true;
    for (int k = 1; k <= HeaderFile::records; ++k) {
        if (!prepare(k))
            return HeaderRun::Stopped;
        // Built before the wait for the unit, from the editor as it stands.
        const std::optional<QByteArray> command = headerWriteCommand(m, k);
        if (!command)
            return HeaderRun::Stopped; // k is always a block here

        const Wake wake = s.wakeUp();
        if (wake == Wake::NotConnected) {
            // Reported and closed; blocks 1 to k-1 were sent, k and the later
            // ones and the closing command were not.
            m.setField(EditorField::block, twoDigits(1));
            return HeaderRun::NotConnected;
        }
        // A block whose wake-up was not answered "!" is skipped; the run goes on.
        complete = s.sendIfReady(wake, *command, ticks) && complete;
    }

    // The closing command, once for the whole run; the last block is drawn
    // before it goes.
    s.processEvents();
    const Wake wake = s.wakeUp();
    if (wake == Wake::NotConnected)
        return HeaderRun::NotConnected;
    complete = s.sendIfReady(wake, closingCommand, ticks) && complete;
    return complete ? HeaderRun::Complete : HeaderRun::Skipped;
}
