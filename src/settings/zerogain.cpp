#include "settings.h"

#include "core/manager.h"
#include "core/operator.h"
#include "core/blockheader.h"
#include "headers/editorio.h"
#include "headers/headerfileerrors.h"
#include "core/headerfile.h"

#include "link/protocol.h"

namespace {

using Wake = SerialSession::Wake;

constexpr int commandPause = 2; // ticks after each zero/gain command

// "D", block index k (0 for block 1) as two upper-case hexadecimal digits,
// "000", then the five channel values.
QByteArray zeroGainCommand(const ZeroGainChannels &channels, int k)
{
    QByteArray fields;
    for (const QString &value : {channels.gain1, channels.zero1, channels.gain2, channels.zero2, channels.point})
        fields += textToBytes(value);
    return protocol::zeroGain(k + 1, fields);
}

} // namespace

Outcome resetZeroGain(Manager &m)
{
    Manager::Exclusive guard(m);
    if (!guard)
        return Outcome::Busy;
    SerialSession &s = m.session();

    // The editor is stored as the block it shows before anything is asked.
    // A header file that cannot be written is reported; the unit's zero and
    // gain can be reset all the same.
    if (!saveEditorHeader(m, Fields::All))
        reportHeaderFileUnwritable(m);
    if (!m.op().confirm(text::defaultZeroGain))
        return Outcome::Cancelled;

    s.begin(m.portNumber);
    // The editor carries the channel values into the next header it saves.
    const ZeroGainChannels channels;
    m.setField(EditorField::gain1, channels.gain1);
    m.setField(EditorField::zero1, channels.zero1);
    m.setField(EditorField::gain2, channels.gain2);
    m.setField(EditorField::zero2, channels.zero2);
    m.setField(EditorField::point, channels.point);
    // The defaults are drawn in their fields before the first command.
    s.processEvents();

    // A counter of its own: the editor's current block stays the block it
    // shows.
    bool complete = true;
    for (int k = 0; k < HeaderFile::records; ++k) {
        const Wake wake = s.wakeUp();
        if (wake == Wake::NotConnected)
            return Outcome::NotConnected; // reported and closed; blocks before k are reset
        // A block whose wake-up was not answered "!" is skipped; the run goes on.
        complete = s.sendIfReady(wake, zeroGainCommand(channels, k), commandPause) && complete;
    }
    s.end();
    return complete ? Outcome::Done : Outcome::Incomplete;
}
