#pragma once

#include "quality.h"
#include "tubechecksum.h"

#include <QList>
#include <QStringList>

// The check of a survey read both ways (the `pairs` reduction) in its tube:
// a checksum that moved since the baseline at every depth is a probe fault
// ("checksum shift A +40.0 units since the baseline"); a checksum far from
// the survey's others is a reading error at that depth ("reading error at
// 12.5 m (checksum A +97)"); a spike whose checksum is normal there is the
// tube itself bending ("local deformation at 12.5 m"), a note and not a
// flag.
struct TubeCheck
{
    QList<QualityFlag> flags; // the survey's flags, spikes that are deformation taken out, checksum findings added
    QStringList notes;        // "local deformation at 12.5 m"
};

// From the survey's own flags (checkSurvey()); without a baseline no shift
// is looked for.
TubeCheck tubeCheck(const Survey &survey, const QList<QualityFlag> &flags, const Survey *baseline);

// The verdict line with the notes after it: "...; local deformation at 12.5 m".
QString tubeCheckVerdict(const Survey &survey, const TubeCheck &check);
