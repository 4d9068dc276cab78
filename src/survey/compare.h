#pragma once

#include "download/survey.h"
#include "tube.h"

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
    // As the tube's history works it out (its reduction, K and corrections):
    // A and B incremental and cumulative displacement; with `Comparison::tube`.
    bool inTube = false;
    double tubeIncremental[2] = {};
    double tubeCumulative[2] = {};
};

struct Comparison
{
    QList<ComparisonRow> rows;            // deepest first
    std::optional<double> probeConstant;  // K, when known
    double stepMm = 0;                    // the survey's step length in millimetres

    // Set by withTubeHistory(): the tube's own numbers are beside the rows,
    // `tubeTitle` says how they were reduced ("reduction pairs, fixed end
    // bottom, bias corrected over 45.0-50.0 m"); `tubeOwn` when that differs
    // from the plain sums of S1 and S2 above, so the tube's columns are shown.
    bool tube = false;
    bool tubeOwn = false;
    bool tubeMillimetres = false;
    QString tubeTitle;

    bool noDepthInCommon() const { return rows.isEmpty(); }
    // The cumulative value plotted and compared at a row: the tube's when it
    // reduces on its own, else millimetres with K, else reading units.
    double shownCumulative(const ComparisonRow &row, int c) const;
    // A change in millimetres; only with a probe constant.
    double millimetres(int change) const;
};

// The comparison of `survey` with `baseline`. A probe constant that is not a
// positive number is not used.
Comparison compareSurveys(const Survey &survey, const Survey &baseline,
                          std::optional<double> probeConstant = std::nullopt);

// Puts the tube's numbers for survey `id` (from its history, which must
// have `id` against the same baseline) beside the rows.
void withTubeHistory(Comparison &comparison, const TubeHistory &history, qint64 id);

// The comparison as a text table, one row per depth, for the terminal; "No
// depth in common with the baseline" when there is none.
QString comparisonTable(const Comparison &comparison);

inline const QString noDepthInCommonText = QStringLiteral("No depth in common with the baseline");
