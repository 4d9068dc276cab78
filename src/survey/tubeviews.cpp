/*
 * Works out three views of tube data from surveys and the tube history. The first is the casing's
 * own deviation at each depth: one entry per depth key, deepest first, summed from the tube's
 * fixed end. The second is the plan view: each requested depth gets a path across the history's
 * surveys, with each survey's cumulative A/B turned by that survey's azimuth through planPoint.
 * The third is the before/after displacement pair for one survey at the stable-range depths.
 */
#include "tubeviews.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numbers>

CasingShape casingDeviation(const Survey &survey, const TubeSettings &settings)
{
    CasingShape shape;
    // Millimetres are reported only when a usable probe constant exists; the same optional is
    // passed to incrementalDeviation so that both agree.
    const std::optional<double> k = usableProbeConstant(settings);
    shape.millimetres = k.has_value();
    // Maps a depth key to that depth's index in shape.depths, so a repeated depth overwrites its
    // earlier entry in place instead of adding a second one.
    QHash<int, qsizetype> seen;
    for (const SurveyLine &l : survey.lines) {
        // Lines not read are left out entirely, so they add nothing to either sum.
        if (l.missing())
            continue;
        const TubeAxes a = tubeAxes(l, settings.reduction);
        DeviationDepth d;
        d.depth = l.depth;
        for (int c = 0; c < 2; ++c)
            d.incremental[c] = incrementalDeviation(a.value[c], survey, k);
        // A depth read twice counts as its last line, as in the history.
        if (const auto it = seen.constFind(depthKey(l.depth)); it != seen.constEnd()) {
            shape.depths[*it] = d;
        } else {
            seen.insert(depthKey(l.depth), shape.depths.size());
            shape.depths << d;
        }
    }
    // Deepest first, whatever order the survey's lines came in; later lines at the same key have
    // already replaced earlier ones.
    std::stable_sort(shape.depths.begin(), shape.depths.end(),
                     [](const DeviationDepth &a, const DeviationDepth &b) { return a.depth > b.depth; });
    double sum[2] = {};
    auto accumulate = [&sum](DeviationDepth &d) {
        for (int c = 0; c < 2; ++c) {
            sum[c] += d.incremental[c];
            d.cumulative[c] = sum[c];
        }
    };
    // With depths 30, 20, 10 and incrementals 1, 2, 3, a bottom fixed end walks deepest first and
    // gives cumulatives 1, 3, 6. A top fixed end walks in reverse and gives 6, 5, 3.
    if (settings.fixedEnd == FixedEnd::Bottom)
        std::for_each(shape.depths.begin(), shape.depths.end(), accumulate);
    else
        std::for_each(shape.depths.rbegin(), shape.depths.rend(), accumulate);
    return shape;
}

PlanPoint planPoint(double a, double b, double azimuth)
{
    // Degrees to radians. At azimuth 90, sin is 1 and cos is 0, so east = a and north = -b.
    const double t = azimuth * std::numbers::pi / 180;
    return {a * std::sin(t) + b * std::cos(t), a * std::cos(t) - b * std::sin(t)};
}

QList<PlanPath> tubePlan(const TubeHistory &h, const QList<double> &depths)
{
    QList<PlanPath> paths;
    for (double depth : depths) {
        PlanPath path;
        path.depth = depth;
        // Depths are matched by key rather than by exact double, so small float differences still
        // meet.
        const int key = depthKey(depth);
        for (const TubeSurveyResult &r : h.surveys) {
            if (r.excluded)
                continue;
            for (const TubeDepth &d : r.depths)
                if (depthKey(d.depth) == key) {
                    path.steps << PlanStep{r.id, r.when, planPoint(d.cumulative[0], d.cumulative[1], r.azimuth.value_or(0))};
                    break;
                }
        }
        paths << path;
    }
    return paths;
}

QList<CorrectionDepth> correctionProfile(const TubeHistory &h, const TubeSurveyResult &r)
{
    QList<CorrectionDepth> out;
    // Without a stable range there is nothing to compare, so the result is empty.
    if (!h.settings.stable)
        return out;
    for (const TubeDepth &d : r.depths) {
        if (!h.settings.stable->contains(d.depth))
            continue;
        CorrectionDepth c;
        c.depth = d.depth;
        for (int axis = 0; axis < 2; ++axis) {
            // Before is the measured displacement and after is the corrected incremental value;
            // the order follows r.depths.
            c.before[axis] = d.displacement[axis];
            c.after[axis] = d.incremental[axis];
        }
        out << c;
    }
    return out;
}
