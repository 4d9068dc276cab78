#include "settings.h"

#include "core/blockheader.h"
#include "core/headerfile.h"
#include "core/operator.h"
#include "core/unit.h"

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

Outcome resetZeroGain(Unit &m, const ZeroGainChannels &channels)
{
    return m.run([&](Exchange &x) {
        if (!m.op().confirm(text::defaultZeroGain))
            return Outcome::Cancelled;

        SerialSession &s = x.begin(m.portNumber);
        bool complete = true;
        for (int k = 0; k < HeaderFile::records; ++k) {
            const Wake wake = s.wakeUp();
            if (wake == Wake::NotConnected)
                return Outcome::NotConnected; // reported and closed; blocks before k are reset
            // A block whose wake-up was not answered "!" is skipped; the run goes on.
            complete = s.sendIfReady(wake, zeroGainCommand(channels, k), commandPause) && complete;
        }
        return complete ? Outcome::Done : Outcome::Incomplete;
    });
}
