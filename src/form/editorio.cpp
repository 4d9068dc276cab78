/*
 * Moves the header fields between the editor's text fields and the header file, always going
 * through the editor's working header. A save copies the fields into that header and then writes
 * one record. A load reads one record into it and then refreshes the fields. The depth is the only
 * field split over two editor fields, whole metres and tenths. The channel fields move only under
 * Fields::All, so a HeaderOnly transfer keeps the channel values already held.
 */
#include "editorio.h"

#include "manager.h"

#include "headers/headerfileerrors.h"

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

QString editorText(const Manager &m, const HeaderFieldInfo &info)
{
    // The two depth fields are joined in order, so metres "012" and tenths "5" give "0125".
    if (info.field == BlockHeader::depth)
        return m.field(EditorField::depthMetres) + m.field(EditorField::depthTenths);
    return m.field(info.editorField);
}

void setEditorText(Manager &m, const HeaderFieldInfo &info, const QString &text)
{
    // This undoes the join in editorText: "0125" puts "012" in metres and "5" in tenths, and
    // anything past the fourth character is dropped.
    if (info.field == BlockHeader::depth) {
        m.setField(EditorField::depthMetres, text.left(3));
        m.setField(EditorField::depthTenths, text.mid(3, 1));
        return;
    }
    m.setField(info.editorField, text);
}

QStringList headerEditorTexts(const Manager &m)
{
    QStringList texts;
    for (const HeaderFieldInfo &info : headerFields())
        texts << editorText(m, info);
    return texts;
}

BlockHeader editorHeader(const Manager &m)
{
    // Starting from the working header keeps its channel fields; only the header fields are
    // replaced by the editor's text.
    BlockHeader h = m.editor.workingHeader;
    for (const HeaderFieldInfo &info : headerFields())
        h.setText(info.field, editorText(m, info));
    return h;
}

bool saveEditorHeader(Manager &m, Fields which)
{
    return saveEditorHeader(m, which, m.editor.currentBlock);
}

bool saveEditorHeader(Manager &m, Fields which, int block)
{
    // The working header takes the editor's fields even when the write that follows fails.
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
    const bool ok = m.headerFile.read(n, m.editor.workingHeader);
    // The fields are refreshed even after a failed read; they then show the working header as it
    // stood before.
    showWorkingHeader(m, which);
    return ok;
}

void nameBlock(Manager &m, int n)
{
    m.editor.currentBlock = n;
    m.setField(EditorField::block, twoDigits(n));
}

bool writeDefaultHeaders(Manager &m)
{
    return m.headerFile.writeDefaults();
}

bool showBlock(Manager &m, int n)
{
    nameBlock(m, n);
    return loadEditorHeader(m, n, Fields::All);
}

void startHeaders(Manager &m)
{
    nameBlock(m, 1);
    // A failed write of the defaults is reported, but block 1 is still loaded from whatever the
    // file holds.
    if (!writeDefaultHeaders(m))
        reportHeaderFileUnwritable(m);
    loadEditorHeader(m, 1, Fields::All);
}

void reportHeaderFileUnreadable(Manager &m)
{
    reportHeaderFileUnreadable(m.headerFile, m.op());
}

void reportHeaderFileUnwritable(Manager &m)
{
    reportHeaderFileUnwritable(m.headerFile, m.op());
}
