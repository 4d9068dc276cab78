#include "headerbuttons.h"

#include "blocknumber.h"
#include "editor.h"
#include "editorio.h"
#include "manager.h"

#include "core/headerfile.h"
#include "core/operator.h"
#include "download/readback.h"
#include "headers/headerfileerrors.h"
#include "headers/programming.h"
#include "reset/reset.h"

namespace {

// A header read from the unit into the editor's fields, every byte as it
// came: characters that cannot be shown appear as their visible stand-ins
// and are stored back as the same bytes.
void showUnitHeader(Manager &m, const UnitHeader &h)
{
    for (const HeaderFieldInfo &info : headerFields())
        setEditorText(m, info, bytesToText(h.fields[size_t(info.field)]));
}

// Block n's default header into `workingHeader` and the editor's header
// fields, its block showing n; the channel values stay as they were unless
// `which` is All.
void showDefault(Manager &m, int n, Fields which)
{
    m.editor.workingHeader = defaultHeader(n);
    nameBlock(m, n);
    showWorkingHeader(m, which);
}

// What the editor shows after blocks went to the unit: `sent` when they
// went (all or some). When the unit fell silent during the blocks, the
// editor's block says "01", while the fields keep the header of the block
// that did not go and `currentBlock` names it, so a later save stores them
// where they belong.
template <typename Sent>
Outcome shownAfter(Manager &m, const Programmed &p, Sent sent)
{
    if (p.outcome == Outcome::Done || p.outcome == Outcome::Incomplete)
        sent();
    else if (p.outcome == Outcome::NotConnected && p.silentBeforeClosing)
        m.setField(EditorField::block, twoDigits(1));
    return p.outcome;
}

} // namespace

Outcome setBlock(Manager &m)
{
    if (m.running())
        return Outcome::Busy;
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

    // Once confirmed the editor is on the block it names, as the header file
    // holds it; the channel values keep what they showed.
    const Programmed p = programBlock(m.unit, n, stored, [&m, n] {
        nameBlock(m, n);
        loadEditorHeader(m, n, Fields::HeaderOnly);
        return true;
    });
    return shownAfter(m, p, [&m, n] { loadEditorHeader(m, n, Fields::All); });
}

Outcome setAll(Manager &m)
{
    if (m.running())
        return Outcome::Busy;
    // All 30 headers go out: a file cut short would stop the run half-way.
    if (!allHeaderRecordsReadable(m.headerFile)) {
        reportHeaderFileUnreadable(m);
        return Outcome::BadInput;
    }

    bool unwritable = false;
    bool unreadable = false;
    const Programmed p = programAllBlocks(
        m.unit,
        [&m, &unreadable](int k) -> std::optional<BlockHeader> {
            // The editor shows block k before its header goes out.
            if (!loadEditorHeader(m, k, Fields::HeaderOnly)) {
                unreadable = true;
                return std::nullopt;
            }
            nameBlock(m, k);
            return editorHeader(m);
        },
        [&m, &unwritable] {
            unwritable = !saveEditorHeader(m, Fields::HeaderOnly);
            return !unwritable;
        });
    if (unwritable) {
        reportHeaderFileUnwritable(m);
        return p.outcome;
    }
    if (unreadable) {
        // The file changed under the run: blocks before k were sent.
        reportHeaderFileUnreadable(m);
        return p.outcome;
    }
    return shownAfter(m, p, [&m] { showBlock(m, 1); });
}

Outcome readBlock(Manager &m)
{
    if (m.running())
        return Outcome::Busy;
    // Only blocks 1 to 30 have a page; nothing is sent for any other number.
    const int n = checkBlockNumber(m);
    if (!n)
        return Outcome::BadInput;
    const HeaderRead read = readBlockHeader(m.unit, n);
    if (read.outcome == Outcome::Done || read.outcome == Outcome::Incomplete) {
        showUnitHeader(m, read.header);
        // The editor now shows block n: a later "+" or "Set Block" stores
        // these fields as record n, not as the block shown before.
        m.editor.currentBlock = n;
    }
    // A unit that falls silent leaves the fields showing what they showed.
    return read.outcome;
}

Outcome readBlock(Manager &m, int block)
{
    if (m.running())
        return Outcome::Busy;
    const HeaderRead read = readBlockHeader(m.unit, block);
    if (read.outcome == Outcome::BadInput)
        return read.outcome;
    m.setField(EditorField::block, twoDigits(block));
    if (read.outcome == Outcome::Done || read.outcome == Outcome::Incomplete) {
        showUnitHeader(m, read.header);
        m.editor.currentBlock = block;
    }
    return read.outcome;
}

Outcome readAllBlocks(Manager &m)
{
    if (m.running())
        return Outcome::Busy;
    bool unwritable = false;
    ReadAllSteps steps;
    steps.reading = [&m](int n) { m.setField(EditorField::block, twoDigits(n)); };
    steps.keep = [&m, &unwritable](int n, const UnitHeader &h) {
        showUnitHeader(m, h);
        m.editor.currentBlock = n;
        // Stored with the channel values as they stand.
        unwritable = !saveEditorHeader(m, Fields::All, n);
        return !unwritable;
    };
    // A silent unit: records 1 to n-1 hold the unit's headers, the others
    // what they held; the fields and `currentBlock` stay on the last block
    // read, the editor's block names the block that failed.
    const HeadersRead read = readAllHeaders(m.unit, steps);
    if (unwritable) {
        reportHeaderFileUnwritable(m);
        return read.outcome;
    }
    if (read.outcome == Outcome::Done || read.outcome == Outcome::Incomplete)
        showBlock(m, 1);
    return read.outcome;
}

Outcome resetBlock(Manager &m)
{
    if (m.running())
        return Outcome::Busy;
    // only blocks 1 to 30 have a default header and an address
    const int n = checkedBlockNumber(m, EditorField::block);
    if (!n)
        return Outcome::BadInput;
    // Block n's default header is shown as it goes out; the channel values
    // stay as they were.
    const Programmed p = resetBlock(m.unit, m.headerFile, n,
                                    [&m](int k) { showDefault(m, k, Fields::HeaderOnly); });
    return shownAfter(m, p, [] {});
}

Outcome totalReset(Manager &m)
{
    if (m.running())
        return Outcome::Busy;
    // Each block's default header is shown as it goes out. A silent unit
    // leaves the fields on block n's default header, `currentBlock` naming it.
    const Programmed p = totalReset(m.unit, m.headerFile,
                                    [&m](int k) { showDefault(m, k, Fields::HeaderOnly); });
    return shownAfter(m, p, [&m] { showDefault(m, 1, Fields::All); });
}
