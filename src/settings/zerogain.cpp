#include "settings.h"

#include "core/manager.h"
#include "core/operator.h"
#include "headers/blockheader.h"
#include "headers/editorio.h"
#include "headers/headerfileerrors.h"
#include "headers/headerfile.h"

#include "link/protocol.h"

namespace {

using Wake = SerialSession::Wake;

constexpr int commandPause = 2; // ticks after each zero/gain command

// The channel boxes in the order the command carries them, with the unit's
// default values.
constexpr struct {
    Box box;
    const char *value;
} channelDefaults[] = {
    {Box::Text18, "+1.0000"}, // gain, channel 1
    {Box::Text20, "+0.0000"}, // zero, channel 1
    {Box::Text19, "+1.0000"}, // gain, channel 2
    {Box::Text21, "+0.0000"}, // zero, channel 2
    {Box::Text22, "0"},       // point indicator
};

// "D", block index k (0 for block 1) as two upper-case hexadecimal digits,
// "000", then the five channel boxes as they stand now.
QByteArray zeroGainCommand(const Manager &m, int k)
{
    QByteArray fields;
    for (const auto &channel : channelDefaults)
        fields += textToBytes(m.box(channel.box));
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
    for (const auto &channel : channelDefaults)
        m.setBox(channel.box, QString::fromLatin1(channel.value));
    // The defaults are drawn in their boxes before the first command.
    s.processEvents();

    // A counter of its own: the editor's CurrentBlock keeps naming the block
    // the editor shows.
    bool complete = true;
    for (int k = 0; k < HeaderFile::records; ++k) {
        const Wake wake = s.wakeUp();
        if (wake == Wake::NotConnected)
            return Outcome::NotConnected; // reported and closed; blocks before k are reset
        // A block whose wake-up was not answered "!" is skipped; the run goes on.
        complete = s.sendIfReady(wake, zeroGainCommand(m, k), commandPause) && complete;
    }
    s.end();
    return complete ? Outcome::Done : Outcome::Incomplete;
}
