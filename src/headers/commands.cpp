#include "commands.h"

#include "blockheader.h"
#include "headerfields.h"
#include "core/manager.h"

std::optional<QByteArray> headerWriteCommand(const Manager &m, int block)
{
    if (block < 1 || block > 30)
        return std::nullopt;
    QByteArray cmd = "C" + QByteArray::number(block - 1, 16).toUpper().rightJustified(2, '0') + "000";
    for (const HeaderFieldInfo &info : headerFields())
        cmd += textToBytes(fieldBoxText(m, info));
    return cmd;
}
