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

QString archivedText(const Archive::Stored &stored)
{
    return (stored.alreadyKept ? QStringLiteral("already archived as survey %1")
                               : QStringLiteral("archived as survey %1"))
        .arg(stored.id);
}

std::optional<Archive::Stored> archiveDownload(Archive &archive, const Survey &survey, Operator &op)
{
    if (!archive.isOpen()) {
        op.alert(notArchivedText(archive.error()));
        return std::nullopt;
    }
    Survey kept = survey;
    if (!kept.downloadedUtc.isValid())
        kept.downloadedUtc = QDateTime::currentDateTimeUtc();
    for (SurveyLine &l : kept.lines)
        if (l.missing() && l.missingWhy.isEmpty())
            l.missingWhy = QStringLiteral("the download ended before this line");
    const auto stored = archive.store(kept);
    if (!stored)
        op.alert(notArchivedText(archive.error()));
    return stored;
}
