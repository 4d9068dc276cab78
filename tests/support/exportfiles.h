#pragma once

// The archive's export file functions as the tests read them: the files
// written (none on a failure) or the survey read back (none on a failure),
// with the error's sentence in `error`. Only for tests that link the archive.

#include "archive/exportsurvey.h"
#include "archive/importfiles.h"

#include <optional>

inline QStringList writtenExportFiles(const Survey &survey, const QString &folder, QString *error,
                                      const PutInPlace &putInPlace = {})
{
    const auto written = writeExportFiles(survey, folder, putInPlace);
    *error = written ? QString() : written.error().sentence;
    return written ? *written : QStringList();
}

inline std::optional<Survey> readBackExportFiles(const QString &path, QString *error)
{
    auto back = readExportFiles(path);
    *error = back ? QString() : back.error().sentence;
    return back.optional();
}
