#pragma once

#include "survey/survey.h"

#include <QString>
#include <QStringList>

// Writes the three export files of a survey into `folder` again, byte for
// byte what its download wrote: stem + "dat.dat", "datiram.dat" and stem +
// "num.dat". Each file is written under a temporary name and put in place
// only when all three have been written, so a failure leaves the folder as
// it was. Returns the paths written; on failure nothing and the reason,
// naming the file, in `error`.
QStringList writeExportFiles(const Survey &survey, const QString &folder, QString *error);
