#pragma once

#include "tube.h"

#include <QDateTime>
#include <QList>

// What a tube looks like from three more sides, worked out from the history
// (or a survey) and nothing else: the casing's own shape, the plan of the
// movement, and the displacement before and after the corrections.

// The casing's own shape (not its movement): the survey's incremental
// deviation at each depth, reading / K x L in mm (the reading itself
// without K; A and B as the reduction reads them), and those summed from the
// tube's fixed end to each depth, that depth included. Cumulative deviation
// on A is positive toward A+, on B toward B+.
struct DeviationDepth
{
    double depth = 0;
    double incremental[2] = {}; // A, B
    double cumulative[2] = {};  // A, B
};
struct CasingShape
{
    bool millimetres = false;     // K known: mm; else reading units
    QList<DeviationDepth> depths; // deepest first; lines not read are left out
};
CasingShape casingDeviation(const Survey &survey, const TubeSettings &settings);

// A displacement on A and B seen from above with north up: east and north
// in the displacement's unit. The A+ axis points `azimuth` degrees clockwise
// from north, B+ 90 degrees clockwise from A+:
//   east  = A sin(azimuth) + B cos(azimuth)
//   north = A cos(azimuth) - B sin(azimuth)
// (so its bearing, clockwise from north, is azimuth + atan2(B, A)).
struct PlanPoint
{
    double east = 0;
    double north = 0;
};
PlanPoint planPoint(double a, double b, double azimuth);

// The path over time of the cumulative displacement vector at one depth:
// one step a survey not excluded that was read there, oldest first, each
// turned by the survey's own azimuth (the header's north, else the tube's
// setting, else 0).
struct PlanStep
{
    qint64 id = 0;
    QDateTime when;
    PlanPoint at;
};
struct PlanPath
{
    double depth = 0;
    QList<PlanStep> steps;
};
QList<PlanPath> tubePlan(const TubeHistory &history, const QList<double> &depths);

// Survey `r`'s incremental displacement d at each depth of the stable range
// before (as measured) and after the corrections taken off (bias and the
// terms applied); deepest first, empty without a stable range.
struct CorrectionDepth
{
    double depth = 0;
    double before[2] = {}; // A, B
    double after[2] = {};  // A, B
};
QList<CorrectionDepth> correctionProfile(const TubeHistory &history, const TubeSurveyResult &r);
