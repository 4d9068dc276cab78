/*
 * Serves lookups into headerFieldTable: by field, as the leading ten header fields or the trailing
 * five channel fields, and as the editor shows them.
 */
#include "headerfields.h"


namespace {
using F = BlockHeader::Field;

// The table follows the record's field order.
constexpr bool inRecordOrder()
{
    // fieldInfo() indexes the table by field value, and the spans split it by position, so both
    // rely on entry i holding field i; the static_assert stops the build otherwise.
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

QStringList headerFieldNames()
{
    QStringList names;
    for (const HeaderFieldInfo &info : headerFields())
        names << QString::fromLatin1(info.name);
    return names;
}

QString shownText(const BlockHeader &header, const HeaderFieldInfo &info)
{
    return header.text(info.field).left(info.shownWidth);
}

BlockHeader shownHeader(const BlockHeader &header)
{
    BlockHeader shown;
    // The text goes through text() and setText(), whose byte mapping round-trips, so only the cut
    // changes bytes: a date "ABCDEFGH" comes back as "ABCDEF  ".
    for (const HeaderFieldInfo &info : headerFieldTable)
        shown.setText(info.field, shownText(header, info));
    return shown;
}
