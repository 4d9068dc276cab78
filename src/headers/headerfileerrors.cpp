/*
 * Turns header-file failures into alerts that name the file's path. The reason the path is no
 * regular file takes the place of the plain "cannot be read" or "cannot be written".
 */
#include "headerfileerrors.h"

#include "core/filetarget.h"
#include "core/headerfile.h"
#include "core/operator.h"

void reportHeaderFileUnreadable(const HeaderFile &file, Operator &op)
{
    op.alert(headerFileMessage(file, QStringLiteral("cannot be read")));
}

void reportHeaderFileUnwritable(const HeaderFile &file, Operator &op)
{
    op.alert(headerFileMessage(file, QStringLiteral("cannot be written")));
}

QString headerFileMessage(const HeaderFile &file, const QString &what)
{
    const QString why = file.notRegular();
    // A path naming a folder ends in "is a folder", whether the attempt was a read or a write.
    return QStringLiteral("Attention: the header file %1 %2").arg(nativePath(file.path()), why.isEmpty() ? what : why);
}

bool allHeaderRecordsReadable(const HeaderFile &file)
{
    BlockHeader h;
    // The check stops at the first record that cannot be read; one header is reused because only
    // success matters.
    for (int n = 1; n <= HeaderFile::records; ++n)
        if (!file.read(n, h))
            return false;
    return true;
}
