#include "headerfileerrors.h"

#include "core/manager.h"
#include "core/operator.h"

#include <QDir>

namespace {
QString shownPath(const Manager &m)
{
    return QDir::toNativeSeparators(m.headerFile.path());
}
} // namespace

void reportHeaderFileUnreadable(Manager &m)
{
    m.op().alert(QStringLiteral("Attention: the header file %1 cannot be read").arg(shownPath(m)));
}

void reportHeaderFileUnwritable(Manager &m)
{
    m.op().alert(QStringLiteral("Attention: the header file %1 cannot be written").arg(shownPath(m)));
}

bool allHeaderRecordsReadable(const Manager &m)
{
    BlockHeader h;
    for (int n = 1; n <= HeaderFile::records; ++n)
        if (!m.headerFile.read(n, h))
            return false;
    return true;
}
