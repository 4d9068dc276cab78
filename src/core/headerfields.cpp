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

QString fieldBoxText(const Manager &m, const HeaderFieldInfo &info)
{
    if (info.field == F::depth)
        return m.box(Box::Text6) + m.box(Box::Text13);
    return m.box(info.box);
}

void setFieldBox(Manager &m, const HeaderFieldInfo &info, const QString &text)
{
    if (info.field == F::depth) {
        m.setBox(Box::Text6, text.left(3));
        m.setBox(Box::Text13, text.mid(3, 1));
        return;
    }
    m.setBox(info.box, text);
}

QStringList headerFieldBoxTexts(const Manager &m)
{
    QStringList texts;
    for (const HeaderFieldInfo &info : headerFields())
        texts << fieldBoxText(m, info);
    return texts;
}

QStringList headerFieldNames()
{
    QStringList names;
    for (const HeaderFieldInfo &info : headerFields())
        names << QString::fromLatin1(info.name);
    return names;
}
