/*
 * Builds the programming command for one block by joining the shown header fields, as bytes, in
 * table order.
 */
#include "commands.h"

#include "core/headerfields.h"

std::optional<QByteArray> headerWriteCommand(int block, const BlockHeader &header)
{
    if (block < 1 || block > 30)
        return std::nullopt;
    QByteArray fields;
    for (const HeaderFieldInfo &info : headerFields())
        fields += textToBytes(shownText(header, info));
    return protocol::headerWrite(block, fields);
}
