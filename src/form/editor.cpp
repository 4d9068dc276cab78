#include "editor.h"

#include "blocknumber.h"
#include "editorio.h"
#include "manager.h"

#include "core/headerfile.h"
#include "core/operator.h"

#include <algorithm>

namespace {

// Upper case for the name fields. A letter whose capital lies outside the
// single-byte character set ("ÿ", "µ") stays as it is, so nothing typed turns
// into a byte the header file cannot hold, and the width never changes.
QString upperCase(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const QChar upper = c.toUpper();
        if (upper.unicode() < 0x100)
            c = upper;
    }
    return out;
}

} // namespace

Outcome stepBlock(Manager &m, int delta)
{
    if (m.running())
        return Outcome::Busy;

    const int next = std::clamp(m.editor.currentBlock + delta, 1, HeaderFile::records);
    // The block to show must be readable before the editor is written away:
    // a header file that went missing or was cut short is then left as it is,
    // and the editor keeps what the operator typed.
    BlockHeader probe;
    if (!m.headerFile.read(next, probe)) {
        reportHeaderFileUnreadable(m);
        return Outcome::BadInput;
    }
    if (!saveEditorHeader(m, Fields::All)) {
        reportHeaderFileUnwritable(m);
        return Outcome::BadInput;
    }
    m.editor.currentBlock = next;
    m.setField(EditorField::block, twoDigits(next));
    // The channel values keep their values and go into the block now shown.
    loadEditorHeader(m, next, Fields::HeaderOnly);
    return Outcome::Done;
}

Outcome copyData(Manager &m)
{
    if (m.running())
        return Outcome::Busy;

    // The fields are not reloaded: pressing again copies the same header onto
    // the next block. A header that could not be stored is not passed over.
    if (!saveEditorHeader(m, Fields::All)) {
        reportHeaderFileUnwritable(m);
        return Outcome::BadInput;
    }
    m.editor.currentBlock = std::min(m.editor.currentBlock + 1, HeaderFile::records);
    m.setField(EditorField::block, twoDigits(m.editor.currentBlock));
    return Outcome::Done;
}

int checkBlockNumber(Manager &m)
{
    return checkedBlockNumber(m, EditorField::block);
}

void normaliseName(Manager &m, EditorField field)
{
    // Padded with blanks, cut to the field's width, in capitals.
    const int width = fieldLimit(field);
    m.setField(field, upperCase(m.field(field).leftJustified(width, u' ', true)));
}

void checkDepth(Manager &m, EditorField field)
{
    if (field == EditorField::depthTenths) {
        const QString tenths = m.field(EditorField::depthTenths);
        if (tenths != u"0" && tenths != u"5") {
            m.op().alert(text::invalidDepth);
            m.setField(EditorField::depthTenths, QStringLiteral("0"));
        }
    }
    m.setField(EditorField::depthMetres, (QStringLiteral("000") + m.field(EditorField::depthMetres)).right(3));

    // Tenths of a metre: at most 100.0 m with a step of 0.5 m ("0"), at most
    // 200.0 m with a step of 1 m ("1"); any other step has no limit.
    const double depth = leadingValue(m.field(EditorField::depthMetres) + m.field(EditorField::depthTenths));
    const QString step = m.field(EditorField::step);
    if (depth > 1000 && step == u"0") {
        m.op().alert(text::invalidDepth);
        m.setField(EditorField::depthMetres, QStringLiteral("100"));
        m.setField(EditorField::depthTenths, QStringLiteral("0"));
    } else if (depth > 2000 && step == u"1") {
        m.op().alert(text::invalidDepth);
        m.setField(EditorField::depthMetres, QStringLiteral("200"));
        m.setField(EditorField::depthTenths, QStringLiteral("0"));
    }
}

void toggleTenths(Manager &m)
{
    m.setField(EditorField::depthTenths, m.field(EditorField::depthTenths) == u"0" ? QStringLiteral("5") : QStringLiteral("0"));
}

void normaliseReadout(Manager &m)
{
    m.setField(EditorField::readoutNo, (QStringLiteral("00") + m.field(EditorField::readoutNo)).right(2));
}
