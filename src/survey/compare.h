#pragma once

#include "download/survey.h"

#include <QList>
#include <QString>
#include <optional>

// A survey against the tube's first one (the baseline): for every depth both
// hold, matched by depth and never by line position, the change of S1 and S2
// and the change summed from the deepest common depth upwards.
//
// Changes are in reading units. With the probe constant K (readings per unit
// of sine) they are also shown as displacement in millimetres:
// change / K x step length, the step being the survey's (500 or 1000 mm).

// A change jumps when it departs from both neighbouring changes in the same
// direction by more than changeJumpFloor reading units and by more than
// changeJumpMultiple times the survey's median step between neighbouring
// changes: a local kink in the difference profile, where the tube moved or a
// reading went wrong.
inline constexpr int changeJumpFloor = 50;
inline constexpr double changeJumpMultiple = 5.0;

struct ComparisonRow
{
    double depth = 0;
    int value[2] = {};      // S1, S2 of the survey
    int base[2] = {};       // S1, S2 of the baseline
    int change[2] = {};     // value - base
    int cumulative[2] = {}; // sum of the changes from the deepest common depth up to this one
    bool jump[2] = {};      // the change jumps against both neighbours
};

struct Comparison
{
    QList<ComparisonRow> rows;            // deepest first
    std::optional<double> probeConstant;  // K, when known
    double stepMm = 0;                    // the survey's step length in millimetres

    bool noDepthInCommon() const { return rows.isEmpty(); }
    // A change in millimetres; only with a probe constant.
    double millimetres(int change) const;
};

// The comparison of `survey` with `baseline`. A probe constant that is not a
// positive number is not used.
Comparison compareSurveys(const Survey &survey, const Survey &baseline,
                          std::optional<double> probeConstant = std::nullopt);

// The comparison as a text table, one row per depth, for the terminal; "No
// depth in common with the baseline" when there is none.
QString comparisonTable(const Comparison &comparison);

inline const QString noDepthInCommonText = QStringLiteral("No depth in common with the baseline");
