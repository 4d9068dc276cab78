#include "exportsurvey.h"

#include "core/filetarget.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

QStringList writeExportFiles(const Survey &survey, const QString &folder, QString *error)
{
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir()) {
        *error = QStringLiteral("%1: the folder does not exist").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    const QString stem = survey.stem();
    const QList<QPair<QString, QByteArray>> files{
        {dir.filePath(stem + QStringLiteral("dat.dat")), survey.surveyHeaderBytes()},
        {dir.filePath(workingFileName), survey.workingFileBytes()},
        {dir.filePath(stem + QStringLiteral("num.dat")), survey.readingsTableBytes()},
    };
    // A device or a named pipe under one of the names is never replaced.
    for (const auto &file : files) {
        if (const QString refused = refusedTarget(file.first); !refused.isEmpty()) {
            *error = QStringLiteral("%1: %2").arg(shownPath(file.first), refused);
            return {};
        }
    }
    std::vector<std::unique_ptr<QSaveFile>> saves;
    for (const auto &[path, bytes] : files) {
        auto f = std::make_unique<QSaveFile>(path);
        if (!f->open(QIODevice::WriteOnly) || f->write(bytes) != bytes.size()) {
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f->errorString());
            for (auto &s : saves)
                s->cancelWriting();
            f->cancelWriting();
            return {};
        }
        saves.push_back(std::move(f));
    }
    QStringList written;
    for (size_t i = 0; i < saves.size(); ++i) {
        if (!saves[i]->commit()) {
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(files[qsizetype(i)].first),
                                                  saves[i]->errorString());
            for (size_t j = i + 1; j < saves.size(); ++j)
                saves[j]->cancelWriting();
            return {};
        }
        written << files[qsizetype(i)].first;
    }
    return written;
}
