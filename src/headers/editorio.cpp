#include "editorio.h"

#include "core/manager.h"

namespace {
using F = BlockHeader::Field;

void boxesToHeader(Manager &m, Fields which)
{
    BlockHeader &h = m.workingHeader;
    h.setText(F::client, m.box(Box::Text3));
    h.setText(F::site, m.box(Box::Text4));
    h.setText(F::tubeNo, m.box(Box::Text5));
    h.setText(F::depth, m.box(Box::Text6) + m.box(Box::Text13));
    h.setText(F::step, m.box(Box::Text7));
    h.setText(F::guidesNo, m.box(Box::Text8));
    h.setText(F::north, m.box(Box::Text9));
    h.setText(F::readoutNo, m.box(Box::Text10));
    h.setText(F::date, m.box(Box::Text11));
    h.setText(F::time, m.box(Box::Text12));
    if (which == Fields::All) {
        h.setText(F::gain1, m.box(Box::Text18));
        h.setText(F::zero1, m.box(Box::Text20));
        h.setText(F::gain2, m.box(Box::Text19));
        h.setText(F::zero2, m.box(Box::Text21));
        h.setText(F::point, m.box(Box::Text22));
    }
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
    const BlockHeader &h = m.workingHeader;
    const QString depth = h.text(F::depth);
    m.setBox(Box::Text3, h.text(F::client));
    m.setBox(Box::Text4, h.text(F::site));
    m.setBox(Box::Text5, h.text(F::tubeNo));
    m.setBox(Box::Text6, depth.left(3));
    m.setBox(Box::Text13, depth.mid(3, 1));
    m.setBox(Box::Text7, h.text(F::step));
    m.setBox(Box::Text8, h.text(F::guidesNo));
    m.setBox(Box::Text9, h.text(F::north));
    m.setBox(Box::Text10, h.text(F::readoutNo));
    m.setBox(Box::Text11, h.text(F::date));
    m.setBox(Box::Text12, h.text(F::time));
    if (which == Fields::All) {
        m.setBox(Box::Text18, h.text(F::gain1));
        m.setBox(Box::Text20, h.text(F::zero1));
        m.setBox(Box::Text19, h.text(F::gain2));
        m.setBox(Box::Text21, h.text(F::zero2));
        m.setBox(Box::Text22, h.text(F::point));
    }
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
    writeDefaultHeaders(m);
    loadEditorHeader(m, 1, Fields::All);
}
