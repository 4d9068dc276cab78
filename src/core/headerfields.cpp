#include "headerfields.h"

#include "manager.h"

namespace {
using F = BlockHeader::Field;

// The table follows the record's field order.
constexpr bool inRecordOrder()
{
    for (size_t i = 0; i < headerFieldTable.size(); ++i)
        if (headerFieldTable[i].field != F(i))
            return false;
    return true;
}
static_assert(inRecordOrder());
} // namespace

std::span<const HeaderFieldInfo, BlockHeader::headerFields> headerFields()
{
    return std::span(headerFieldTable).first<BlockHeader::headerFields>();
}

std::span<const HeaderFieldInfo, BlockHeader::FieldCount - BlockHeader::headerFields> channelFields()
{
    return std::span(headerFieldTable).last<BlockHeader::FieldCount - BlockHeader::headerFields>();
}

const HeaderFieldInfo &fieldInfo(BlockHeader::Field f)
{
    return headerFieldTable[size_t(f)];
}

QString editorText(const Manager &m, const HeaderFieldInfo &info)
{
    if (info.field == F::depth)
        return m.field(EditorField::depthMetres) + m.field(EditorField::depthTenths);
    return m.field(info.editorField);
}

void setEditorText(Manager &m, const HeaderFieldInfo &info, const QString &text)
{
    if (info.field == F::depth) {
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

QStringList headerFieldNames()
{
    QStringList names;
    for (const HeaderFieldInfo &info : headerFields())
        names << QString::fromLatin1(info.name);
    return names;
}
