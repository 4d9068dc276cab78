/*
 * Moves the header fields between the editor and the header file through the working header. A
 * save copies the fields in and then writes one record; a load reads one record and refreshes the
 * fields. The channel fields take part only under Fields::All.
 */
#include "editorio.h"

#include "core/headerfields.h"
#include "headerfileerrors.h"

#include "core/manager.h"

namespace {

void editorToHeader(Manager &m, Fields which)
{
    for (const HeaderFieldInfo &info : headerFields())
        m.editor.workingHeader.setText(info.field, editorText(m, info));
    if (which == Fields::All)
        for (const HeaderFieldInfo &info : channelFields())
            m.editor.workingHeader.setText(info.field, editorText(m, info));
}
} // namespace

bool saveEditorHeader(Manager &m, Fields which)
{
    // With no block given, the record written is the editor's current block.
    return saveEditorHeader(m, which, m.editor.currentBlock);
}

bool saveEditorHeader(Manager &m, Fields which, int block)
{
    // The working header takes the editor's fields even if the write then fails.
    editorToHeader(m, which);
    return m.headerFile.write(block, m.editor.workingHeader);
}

void showWorkingHeader(Manager &m, Fields which)
{
    for (const HeaderFieldInfo &info : headerFields())
        setEditorText(m, info, m.editor.workingHeader.text(info.field));
    if (which == Fields::All)
        for (const HeaderFieldInfo &info : channelFields())
            setEditorText(m, info, m.editor.workingHeader.text(info.field));
}

bool loadEditorHeader(Manager &m, int n, Fields which)
{
    // HeaderFile::read assigns only on success, so a failed read leaves the previous working
    // header, and that is what gets shown.
    const bool ok = m.headerFile.read(n, m.editor.workingHeader);
    showWorkingHeader(m, which);
    return ok;
}

bool writeDefaultHeaders(Manager &m)
{
    return m.headerFile.writeDefaults();
}

bool showBlock(Manager &m, int n)
{
    m.editor.currentBlock = n;
    m.setField(EditorField::block, twoDigits(n));
    return loadEditorHeader(m, n, Fields::All);
}

void startHeaders(Manager &m)
{
    m.editor.currentBlock = 1;
    m.setField(EditorField::block, twoDigits(1));
    // A failed write is reported, yet block 1 is still loaded from whatever the file holds.
    if (!writeDefaultHeaders(m))
        reportHeaderFileUnwritable(m);
    loadEditorHeader(m, 1, Fields::All);
}
