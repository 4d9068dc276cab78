#include "commands.h"

#include "blockheader.h"
#include "core/manager.h"
#include "link/protocol.h"

std::optional<QByteArray> headerWriteCommand(const Manager &m, int block)
{
    if (block < 1 || block > 30)
        return std::nullopt;
    QByteArray fields;
    for (Box b : {Box::Text3, Box::Text4, Box::Text5, Box::Text6, Box::Text13, Box::Text7,
                  Box::Text8, Box::Text9, Box::Text10, Box::Text11, Box::Text12})
        fields += textToBytes(m.box(b));
    return protocol::headerWrite(block, fields);
}
