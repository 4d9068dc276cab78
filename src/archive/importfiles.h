#pragma once

#include "archiveerror.h"
#include "download/survey.h"

#include <QString>
#include <QStringList>
#include <optional>

// Reading a download's export files back into a Survey.
//
// Given any one of them (the survey header file stem + "dat.dat", the
// readings table stem + "num.dat", or "datiram.dat"), the other files of the
// same download are found beside it. "datiram.dat" belongs to the download
// when the readings table is exactly what it makes; then the readings come
// from it (all eight values), otherwise from the table (values 1 and 2).
// The files are only read. An error names the file and the line.
ArchiveResult<Survey> readExportFiles(const QString &anyOfTheFiles);

// The same from the files' bytes, read earlier (the files of a survey about
// to be replaced); the paths name them in the error and in the survey's files.
struct ExportFileBytes
{
    QString path;
    QByteArray bytes;
};
ArchiveResult<Survey> readExportBytes(const ExportFileBytes &headerFile, const ExportFileBytes &tableFile,
                                      const ExportFileBytes &workingFile);

// Whether the name is one of a download's export files.
bool isExportFileName(const QString &fileName);

// The export files under `paths` (files, and folders searched through), one
// entry per download: the path to hand to readExportFiles. A path that is
// neither an export file nor a folder is put in `problems` with the reason.
QStringList findExportSets(const QStringList &paths, QStringList *problems);
