#include "editorio.h"

#include "core/headerfields.h"
#include "headerfileerrors.h"

#include "core/manager.h"

namespace {

void boxesToHeader(Manager &m, Fields which)
{
    for (const HeaderFieldInfo &info : headerFields())
        m.workingHeader.setText(info.field, fieldBoxText(m, info));
    if (which == Fields::All)
        for (const HeaderFieldInfo &info : channelFields())
            m.workingHeader.setText(info.field, fieldBoxText(m, info));
}
} // namespace

bool saveEditorHeader(Manager &m, Fields which)
{
    return saveEditorHeader(m, which, m.currentBlock);
}

bool saveEditorHeader(Manager &m, Fields which, int block)
{
    boxesToHeader(m, which);
    return m.headerFile.write(block, m.workingHeader);
}

void showWorkingHeader(Manager &m, Fields which)
{
    for (const HeaderFieldInfo &info : headerFields())
        setFieldBox(m, info, m.workingHeader.text(info.field));
    if (which == Fields::All)
        for (const HeaderFieldInfo &info : channelFields())
            setFieldBox(m, info, m.workingHeader.text(info.field));
}

bool loadEditorHeader(Manager &m, int n, Fields which)
{
    const bool ok = m.headerFile.read(n, m.workingHeader);
    showWorkingHeader(m, which);
    return ok;
}

bool writeDefaultHeaders(Manager &m)
{
    return m.headerFile.writeDefaults();
}

void startHeaders(Manager &m)
{
    m.currentBlock = 1;
    m.setBox(Box::Text2, twoDigits(1));
    if (!writeDefaultHeaders(m))
        reportHeaderFileUnwritable(m);
    loadEditorHeader(m, 1, Fields::All);
}
