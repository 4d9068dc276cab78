#include "commands.h"

#include "core/blockheader.h"
#include "core/headerfields.h"
#include "core/manager.h"
#include "link/protocol.h"

std::optional<QByteArray> headerWriteCommand(const Manager &m, int block)
{
    if (block < 1 || block > 30)
        return std::nullopt;
    QByteArray fields;
    for (const HeaderFieldInfo &info : headerFields())
        fields += textToBytes(editorText(m, info));
    return protocol::headerWrite(block, fields);
}
