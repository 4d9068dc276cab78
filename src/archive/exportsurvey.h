#pragma once

#include "archiveerror.h"
#include "download/survey.h"

#include <QString>
#include <QStringList>

#include <functional>

class QSaveFile;

// Writes the three export files of a survey into `folder` again, byte for
// byte what its download wrote: stem + "dat.dat", "datiram.dat" and stem +
// "num.dat". Each file is written under a temporary name and put in place
// only when all three have been written, so a failure leaves the folder as
// it was: when one cannot be put in place, those put in place before it get
// their earlier bytes back (or go, when they are new). Returns the paths
// written, or the error naming the file.
//
// `putInPlace` moves one written file to its name (QSaveFile::commit); a
// test gives a step that fails.
using PutInPlace = std::function<bool(QSaveFile &)>;
ArchiveResult<QStringList> writeExportFiles(const Survey &survey, const QString &folder,
                                            const PutInPlace &putInPlace = {});
