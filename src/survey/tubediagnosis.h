#pragma once

#include "tube.h"
#include "tubechecksum.h"
#include "tubefit.h"

#include <QByteArray>
#include <QString>
#include <optional>

// One survey against its tube's baseline over the stable range: the four
// terms of the error model fitted jointly on each axis (see tubefit.h), the
// RMS of the displacement before and after the significant terms are taken
// off, and with `pairs` the checksum statistics (see tubechecksum.h).
struct TubeDiagnosis
{
    qint64 survey = 0;
    qint64 baseline = 0;
    DepthRange stable;
    bool millimetres = false;
    int depths = 0;                 // depths of the stable range in common with the baseline
    AxisFit fit[2];                 // A, B: all four terms asked
    double rmsBefore[2] = {}, rmsAfter[2] = {};
    bool pairs = false;
    ChecksumAxis checksum[2];       // with pairs only
};

// The diagnosis of survey `id` among the tube's `surveys`; nothing with the
// reason when there is no stable range, no baseline, the survey is the
// baseline or fewer than fitDepthsNeeded depths are in the range.
std::optional<TubeDiagnosis> diagnoseSurvey(const QList<TubeSurvey> &surveys, const TubeSettings &settings,
                                            qint64 id, QString *why);

// One fitted term as the Tube window shows it: "+0.996 % ± 0.015",
// "+51.4 mm ± 0.5"; "not separable" without a value; "± -" without spare
// depths for a standard error.
QString fittedTermText(ErrorTerm term, const FittedTerm &fit, bool millimetres);

// For the terminal: per axis each term with its standard error and whether
// it is significant, the RMS before and after, then the checksums.
QString diagnosisText(const TubeDiagnosis &d);
// One JSON object: survey, baseline, stable, units, A, B, checksum.
QByteArray diagnosisJson(const TubeDiagnosis &d);
