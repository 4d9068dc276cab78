#include "readback.h"

#include "memory.h"

#include "core/headerfields.h"
#include "core/headerfile.h"
#include "core/operator.h"
#include "core/unit.h"

#include <optional>

namespace {

// Reads block n's header after Begin: the first line after the timed
// wake-up, each further one after an untimed one. Nothing when the unit fell
// silent (reported, and the session ended).
std::optional<UnitHeader> readUnitHeader(Unit &unit, int block)
{
    UnitHeader header;
    const std::optional<HeaderLines> read = readHeaderLines(unit, block);
    if (!read)
        return std::nullopt;
    header.skipped = read->skipped;
    // Each field takes as many bytes of its line as the header record holds
    // (date and time all eight; their fields show the first six).
    for (const HeaderFieldInfo &info : headerFields())
        header.fields[size_t(info.field)] = read->lines[size_t(info.field)].left(info.recordWidth);
    return header;
}

} // namespace

BlockHeader UnitHeader::shown(const BlockHeader &channels) const
{
    BlockHeader h = channels;
    for (const HeaderFieldInfo &info : headerFields())
        h.setValue(info.field, fields[size_t(info.field)]);
    return shownHeader(h);
}

HeaderRead readBlockHeader(Unit &unit, int block)
{
    return unit.run([&](Exchange &x) -> HeaderRead {
        HeaderRead result;
        // Only blocks 1 to 30 have a page; nothing is sent for any other number.
        if (block < 1 || block > HeaderFile::records) {
            unit.op().alert(text::incorrectBlockNumber);
            result.outcome = Outcome::BadInput;
            return result;
        }
        x.begin(unit.portNumber);
        const std::optional<UnitHeader> header = readUnitHeader(unit, block);
        if (!header) {
            result.outcome = Outcome::NotConnected;
            return result;
        }
        result.header = *header;
        result.outcome = header->skipped ? Outcome::Incomplete : Outcome::Done;
        return result;
    });
}

HeadersRead readAllHeaders(Unit &unit, const ReadAllSteps &steps)
{
    return unit.run([&](Exchange &x) -> HeadersRead {
        HeadersRead result;
        // The port chosen when the run started serves every block, even if
        // another option is clicked during a wait.
        const int port = unit.portNumber;
        SerialSession &s = x.open();
        bool complete = true;
        for (int n = 1; n <= HeaderFile::records; ++n) {
            if (steps.reading)
                steps.reading(n);
            s.begin(port);
            const std::optional<UnitHeader> header = readUnitHeader(unit, n);
            if (!header) {
                // Reported and closed: blocks 1 to n-1 were read.
                result.outcome = Outcome::NotConnected;
                return result;
            }
            s.closePort();
            result.headers << *header;
            if (steps.keep && !steps.keep(n, *header)) {
                x.finish();
                result.outcome = Outcome::Incomplete;
                return result;
            }
            complete = complete && header->skipped == 0;
        }
        result.outcome = complete ? Outcome::Done : Outcome::Incomplete;
        return result;
    });
}
