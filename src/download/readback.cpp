#include "readback.h"

#include "memory.h"

#include "core/manager.h"
#include "core/operator.h"
#include "core/blockheader.h"
#include "headers/editor.h"
#include "headers/editorio.h"
#include "core/headerfields.h"
#include "core/headerfile.h"
#include "headers/headerfileerrors.h"

#include <array>
#include <optional>

namespace {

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
    UnitHeader header;
    const std::optional<HeaderLines> read = readHeaderLines(m, block);
    if (!read)
        return std::nullopt;
    header.skipped = read->skipped;
    // Each field takes as many bytes of its line as the header record holds
    // (date and time all eight; their fields show the first six).
    for (const HeaderFieldInfo &info : headerFields())
        header.fields[size_t(info.field)] = read->lines[size_t(info.field)].left(info.recordWidth);
    return header;
}

// The fields into the editor's fields, every byte as it came: characters that
// cannot be shown appear as their visible stand-ins and are stored back as
// the same bytes.
void showUnitHeader(Manager &m, const UnitHeader &h)
{
    for (const HeaderFieldInfo &info : headerFields())
        setEditorText(m, info, bytesToText(h.fields[size_t(info.field)]));
}

// Block n (1 to 30) read into the editor, the operation already running.
Outcome readCheckedBlock(Manager &m, int n)
{
    SerialSession &s = m.session();
    s.begin(m.portNumber);
    const std::optional<UnitHeader> header = readUnitHeader(m, n);
    if (!header)
        return Outcome::NotConnected; // the fields keep what they showed
    showUnitHeader(m, *header);
    // The editor now shows block n: a later "+" or "Set Block" stores these
    // fields as record n, not as the block shown before.
    m.editor.currentBlock = n;
    s.end();
    return header->skipped ? Outcome::Incomplete : Outcome::Done;
}

} // namespace

Outcome readBlock(Manager &m)
{
    Manager::Exclusive guard(m);
    if (!guard)
        return Outcome::Busy;
    // Only blocks 1 to 30 have a page; nothing is sent for any other number.
    const int n = checkBlockNumber(m);
    if (!n)
        return Outcome::BadInput;
    return readCheckedBlock(m, n);
}

Outcome readBlock(Manager &m, int block)
{
    Manager::Exclusive guard(m);
    if (!guard)
        return Outcome::Busy;
    if (block < 1 || block > HeaderFile::records) {
        m.op().alert(text::incorrectBlockNumber);
        return Outcome::BadInput;
    }
    m.setField(EditorField::block, twoDigits(block));
    return readCheckedBlock(m, block);
}

Outcome readAllBlocks(Manager &m)
{
    Manager::Exclusive guard(m);
    if (!guard)
        return Outcome::Busy;
    SerialSession &s = m.session();

    // The port chosen when the button was pressed serves every block, even
    // if another option is clicked during a wait.
    const int port = m.portNumber;
    s.showBusy();
    bool complete = true;
    for (int n = 1; n <= HeaderFile::records; ++n) {
        m.setField(EditorField::block, twoDigits(n));
        s.begin(port);
        const std::optional<UnitHeader> header = readUnitHeader(m, n);
        if (!header) {
            // Reported and closed. Records 1 to n-1 hold the unit's headers,
            // the others what they held; the fields and `currentBlock` stay on
            // the last block read, the editor's block names the block that failed.
            return Outcome::NotConnected;
        }
        s.closePort();
        showUnitHeader(m, *header);
        m.editor.currentBlock = n;
        // Stored with the channel values as they stand.
        if (!saveEditorHeader(m, Fields::All, n)) {
            s.end();
            reportHeaderFileUnwritable(m);
            return Outcome::Incomplete;
        }
        complete = complete && header->skipped == 0;
    }

    s.end();
    m.editor.currentBlock = 1;
    m.setField(EditorField::block, twoDigits(1));
    loadEditorHeader(m, 1, Fields::All);
    return complete ? Outcome::Done : Outcome::Incomplete;
}
