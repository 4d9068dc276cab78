#include "exportsurvey.h"

#include "core/filetarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <optional>

namespace {

// What a file held before the export replaced it; nothing when it was new.
std::optional<QByteArray> earlierBytes(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// Puts back what a file held before the export, or removes a file the
// export made; false when it cannot.
bool restore(const QString &path, const std::optional<QByteArray> &before)
{
    if (!before)
        return QFile::remove(path);
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(*before) == before->size() && f.commit();
}

} // namespace

ArchiveResult<QStringList> writeExportFiles(const Survey &survey, const QString &folder,
                                            const PutInPlace &putInPlace)
{
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir()) {
        return ArchiveError{QStringLiteral("%1: the folder does not exist").arg(QDir::toNativeSeparators(folder))};
    }
    const ExportFileNames names = exportFileNames(survey.stem());
    const QList<QPair<QString, QByteArray>> files{
        {dir.filePath(names.header), survey.surveyHeaderBytes()},
        {dir.filePath(names.working), survey.workingFileBytes()},
        {dir.filePath(names.table), survey.readingsTableBytes()},
    };
    // A device or a named pipe under one of the names is never replaced.
    for (const auto &file : files) {
        if (const QString refused = refusedTarget(file.first); !refused.isEmpty()) {
            return ArchiveError{QStringLiteral("%1: %2").arg(shownPath(file.first), refused)};
        }
    }
    std::vector<std::unique_ptr<QSaveFile>> saves;
    for (const auto &[path, bytes] : files) {
        auto f = std::make_unique<QSaveFile>(path);
        if (!f->open(QIODevice::WriteOnly) || f->write(bytes) != bytes.size()) {
            const QString error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f->errorString());
            for (auto &s : saves)
                s->cancelWriting();
            f->cancelWriting();
            return ArchiveError{error};
        }
        saves.push_back(std::move(f));
    }
    // All three are written: what they replace is kept until all three are in place.
    std::vector<std::optional<QByteArray>> before;
    for (const auto &file : files)
        before.push_back(earlierBytes(file.first));
    const PutInPlace put = putInPlace ? putInPlace : [](QSaveFile &f) { return f.commit(); };
    QStringList written;
    for (size_t i = 0; i < saves.size(); ++i) {
        if (!put(*saves[i])) {
            QString error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(files[qsizetype(i)].first),
                                                         saves[i]->errorString());
            for (size_t j = i; j < saves.size(); ++j)
                saves[j]->cancelWriting();
            for (size_t j = 0; j < i; ++j) {
                if (!restore(files[qsizetype(j)].first, before[j]))
                    error += QStringLiteral("; %1 could not be given back what it held")
                                 .arg(QDir::toNativeSeparators(files[qsizetype(j)].first));
            }
            return ArchiveError{error};
        }
        written << files[qsizetype(i)].first;
    }
    return written;
}
