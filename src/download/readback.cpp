#include "readback.h"

#include "memory.h"

#include "core/manager.h"
#include "core/operator.h"
#include "headers/blockheader.h"
#include "headers/editor.h"
#include "headers/editorio.h"
#include "headers/headerfile.h"
#include "headers/headerfileerrors.h"

#include <QCoreApplication>

#include <array>
#include <optional>

namespace {

using F = BlockHeader::Field;

// The ten header lines of a block, offsets 00 to 90 of line 0, and how many
// characters of each line make its field. Date and time keep all eight; their
// boxes show the first six.
struct HeaderLine
{
    int offset;
    int chars;
};
constexpr std::array<HeaderLine, BlockHeader::headerFields> headerLines{{
    {0x00, 8}, {0x10, 8}, {0x20, 4}, {0x30, 4}, {0x40, 1},
    {0x50, 1}, {0x60, 4}, {0x70, 2}, {0x80, 8}, {0x90, 8},
}};

// The fields of one block in the order above; an empty field is a line that
// was skipped.
struct UnitHeader
{
    std::array<QByteArray, BlockHeader::headerFields> fields;
    int skipped = 0;
};

// Reads block n's header after Begin: the first line after the timed
// wake-up, each further one after an untimed one. Nothing when the unit fell
// silent (reported, and the session ended).
std::optional<UnitHeader> readUnitHeader(Manager &m, int block)
{
    SerialSession &s = m.session();
    UnitHeader header;
    for (size_t i = 0; i < headerLines.size(); ++i) {
        const SerialSession::Wake wake = i == 0 ? s.wakeUp() : s.untimedWakeUp();
        QByteArray line;
        switch (readMemoryLine(m, wake, memoryAddress(block, 0, headerLines[i].offset), &line)) {
        case LineRead::Ok:
            header.fields[i] = line.left(headerLines[i].chars);
            break;
        case LineRead::Skipped:
            ++header.skipped;
            break;
        case LineRead::NotConnected:
            return std::nullopt;
        }
    }
    return header;
}

// The fields into the editor boxes, every byte as it came: characters that
// cannot be shown appear as their visible stand-ins and are stored back as
// the same bytes.
void showUnitHeader(Manager &m, const UnitHeader &h)
{
    const auto text = [&h](F f) { return bytesToText(h.fields[size_t(f)]); };
    const QString depth = text(F::depth);
    m.setBox(Box::Text3, text(F::client));
    m.setBox(Box::Text4, text(F::site));
    m.setBox(Box::Text5, text(F::tubeNo));
    m.setBox(Box::Text6, depth.left(3));
    m.setBox(Box::Text13, depth.mid(3, 1));
    m.setBox(Box::Text7, text(F::step));
    m.setBox(Box::Text8, text(F::guidesNo));
    m.setBox(Box::Text9, text(F::north));
    m.setBox(Box::Text10, text(F::readoutNo));
    m.setBox(Box::Text11, text(F::date));
    m.setBox(Box::Text12, text(F::time));
}

} // namespace

Outcome readBlock(Manager &m)
{
    Manager::Exclusive guard(m);
    if (!guard)
        return Outcome::Busy;
    SerialSession &s = m.session();

    // Only blocks 1 to 30 have a page; nothing is sent for any other number.
    const int n = checkBlockNumber(m);
    if (!n)
        return Outcome::BadInput;

    s.begin(m.portNumber);
    const std::optional<UnitHeader> header = readUnitHeader(m, n);
    if (!header)
        return Outcome::NotConnected; // the boxes keep what they showed
    showUnitHeader(m, *header);
    // The editor now shows block n: a later "+" or "Set Block" stores these
    // boxes as record n, not as the block shown before.
    m.currentBlock = n;
    s.end();
    return header->skipped ? Outcome::Incomplete : Outcome::Done;
}

Outcome readAllBlocks(Manager &m)
{
    Manager::Exclusive guard(m);
    if (!guard)
        return Outcome::Busy;
    SerialSession &s = m.session();

    s.showBusy();
    bool complete = true;
    for (int n = 1; n <= HeaderFile::records; ++n) {
        m.setBox(Box::Text2, twoDigits(n));
        s.begin(m.portNumber);
        const std::optional<UnitHeader> header = readUnitHeader(m, n);
        if (!header) {
            // Reported and closed. Records 1 to n-1 hold the unit's headers,
            // the others what they held; the boxes and CurrentBlock stay on
            // the last block read, Text2 names the block that failed.
            return Outcome::NotConnected;
        }
        s.closePort();
        showUnitHeader(m, *header);
        m.currentBlock = n;
        // Stored with the channel boxes as they stand.
        if (!saveEditorHeader(m, Fields::All, n)) {
            s.end();
            reportHeaderFileUnwritable(m);
            return Outcome::Incomplete;
        }
        complete = complete && header->skipped == 0;
    }

    s.hideBusy();
    QCoreApplication::processEvents();
    m.currentBlock = 1;
    m.setBox(Box::Text2, twoDigits(1));
    loadEditorHeader(m, 1, Fields::All);
    return complete ? Outcome::Done : Outcome::Incomplete;
}
