#include "headerfileerrors.h"

#include "core/filetarget.h"
#include "core/manager.h"
#include "core/operator.h"

#include <QDir>

namespace {
QString shownPath(const Manager &m)
{
    return nativePath(m.headerFile.path());
}
} // namespace

void reportHeaderFileUnreadable(Manager &m)
{
    m.op().alert(headerFileMessage(m, QStringLiteral("cannot be read")));
}

void reportHeaderFileUnwritable(Manager &m)
{
    m.op().alert(headerFileMessage(m, QStringLiteral("cannot be written")));
}

QString headerFileMessage(const Manager &m, const QString &what)
{
    const QString why = m.headerFile.notRegular();
    return QStringLiteral("Attention: the header file %1 %2").arg(shownPath(m), why.isEmpty() ? what : why);
}

bool allHeaderRecordsReadable(const Manager &m)
{
    BlockHeader h;
    for (int n = 1; n <= HeaderFile::records; ++n)
        if (!m.headerFile.read(n, h))
            return false;
    return true;
}
