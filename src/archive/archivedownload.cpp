#include "archivedownload.h"

#include "archive.h"

#include "core/operator.h"
#include "survey/survey.h"

bool worthArchiving(const Survey &survey)
{
    for (const QByteArray &line : survey.headerLines)
        if (!line.isEmpty())
            return true;
    return false;
}

QString notArchivedText(const QString &error)
{
    return QStringLiteral("Attention: the survey was not archived: %1").arg(error);
}

std::optional<qint64> archiveDownload(Archive &archive, const Survey &survey, Operator &op)
{
    if (!archive.isOpen()) {
        op.alert(notArchivedText(archive.error()));
        return std::nullopt;
    }
    const auto stored = archive.store(survey);
    if (!stored) {
        op.alert(notArchivedText(archive.error()));
        return std::nullopt;
    }
    return stored->id;
}
