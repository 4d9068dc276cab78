/*
 * Compares a survey with its baseline depth by depth and turns the result into a terminal table.
 * compareSurveys matches lines by depth rounded to tenths of a metre and builds one row per common
 * depth with the S1 and S2 changes. It sorts the rows deepest first, sums the changes into running
 * cumulative values and flags jumps. withTubeHistory then attaches the tube history's own A and B
 * numbers to rows at the same rounded depth and sets tubeOwn when those numbers can differ from
 * the plain sums. comparisonTable chooses its columns from probeConstant and tubeOwn, so
 * withTubeHistory must run before it for the tube's columns to appear.
 */
#include "compare.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Whole tenths of a metre, the key both matchers use: 149.96 and 150.04 both round to 1500, so
// tiny floating differences in depth still match.
int tenths(double depth) { return int(std::lround(depth * 10)); }

// Flags, for channel c, each row whose change stands out from both of its neighbours. With fewer
// than three rows every flag keeps its default false. The first and last rows are never flagged
// because each lacks a neighbour.
void markJumps(QList<ComparisonRow> &rows, int c)
{
    if (rows.size() < 3)
        return;
    // Absolute differences between consecutive changes: n rows give n-1 steps.
    QList<int> steps;
    for (qsizetype i = 1; i < rows.size(); ++i)
        steps << std::abs(rows[i].change[c] - rows[i - 1].change[c]);
    std::sort(steps.begin(), steps.end());
    // Median of the steps: the middle one for an odd count, else the mean of the two middle ones,
    // e.g. {2, 4, 10, 30} gives (4 + 10) / 2 = 7.
    const double typical = steps.size() % 2 ? steps[steps.size() / 2]
                                            : (steps[steps.size() / 2 - 1] + steps[steps.size() / 2]) / 2.0;
    // A median of 7 gives max(50, 35) = 50, while a median of 20 gives max(50, 100) = 100.
    const double threshold = std::max(double(changeJumpFloor), changeJumpMultiple * typical);
    for (qsizetype i = 1; i + 1 < rows.size(); ++i) {
        const int up = rows[i].change[c] - rows[i - 1].change[c];
        const int down = rows[i].change[c] - rows[i + 1].change[c];
        // Both differences must exceed the threshold with the same sign, so only a peak or a
        // trough counts. With threshold 50, changes 10, 80, 12 give up 70 and down 68, which is a
        // jump. Changes 10, 80, 150 give up 70 and down -70, which is a rise and not a jump.
        rows[i].jump[c] = std::abs(up) > threshold && std::abs(down) > threshold && (up > 0) == (down > 0);
    }
}

} // namespace

// change / K is a sine and times the step gives millimetres, e.g. change 50, K 25000, step 500 mm
// gives 50 / 25000 x 500 = 1.0 mm. Returns 0 without K.
double Comparison::millimetres(int change) const
{
    return probeConstant ? change / *probeConstant * stepMm : 0;
}

// A row the tube history has no depth for shows 0 when the tube's numbers are in use.
double Comparison::shownCumulative(const ComparisonRow &row, int c) const
{
    if (tubeOwn)
        return row.inTube ? row.tubeCumulative[c] : 0;
    return probeConstant ? millimetres(row.cumulative[c]) : row.cumulative[c];
}

void withTubeHistory(Comparison &comparison, const TubeHistory &history, qint64 id)
{
    // An unknown or excluded id leaves the comparison exactly as it was, with tube still false.
    const TubeSurveyResult *r = history.find(id);
    if (!r || r->excluded)
        return;
    const TubeSettings &s = history.settings;
    comparison.tube = true;
    comparison.tubeMillimetres = history.millimetres;
    // Tube depths keyed by rounded depth. QHash::insert replaces, so of two equal depths the later
    // one is kept.
    QHash<int, const TubeDepth *> at;
    for (const TubeDepth &d : r->depths)
        at.insert(tenths(d.depth), &d);
    for (ComparisonRow &row : comparison.rows)
        if (const TubeDepth *d = at.value(tenths(row.depth))) {
            row.inTube = true;
            for (int c = 0; c < 2; ++c) {
                row.tubeIncremental[c] = d->incremental[c];
                row.tubeCumulative[c] = d->cumulative[c];
            }
        }
    QStringList title{QStringLiteral("reduction %1").arg(tubeSettingText(s, QLatin1String(tubekey::reduction))),
                      QStringLiteral("fixed end %1").arg(tubeSettingText(s, QLatin1String(tubekey::fixedEnd)))};
    if (r->corrected)
        title << QStringLiteral("bias corrected over %1 m").arg(tubeSettingText(s, QLatin1String(tubekey::stable)));
    else
        title << QStringLiteral("no correction");
    if (const QString more = tubeCorrectionText(*r); !more.isEmpty())
        title << more;
    comparison.tubeTitle = title.join(QStringLiteral(", "));
    // The tube's columns are shown when its reduction is not Single, its fixed end is not Bottom,
    // it was bias corrected, or its unit differs from the comparison's. The unit differs when the
    // comparison has K but the history is not in millimetres, or the other way round.
    comparison.tubeOwn = s.reduction != Reduction::Single || s.fixedEnd != FixedEnd::Bottom || r->corrected
                         || (comparison.probeConstant.has_value() != history.millimetres);
}

Comparison compareSurveys(const Survey &survey, const Survey &baseline, std::optional<double> probeConstant)
{
    Comparison result;
    // A constant that probeConstantUsable rejects is dropped, so the comparison stays in reading
    // units.
    if (probeConstant && probeConstantUsable(*probeConstant))
        result.probeConstant = probeConstant;
    // The survey's step is scaled by 1000, e.g. 0.5 becomes 500 mm.
    result.stepMm = survey.step() * 1000;

    // Missing baseline lines never enter the map, and a repeated depth keeps the last line.
    QHash<int, const SurveyLine *> base;
    for (const SurveyLine &l : baseline.lines)
        if (!l.missing())
            base.insert(tenths(l.depth), &l);
    for (const SurveyLine &l : survey.lines) {
        if (l.missing())
            continue;
        // Survey lines with no baseline line at the same rounded depth produce no row.
        const SurveyLine *b = base.value(tenths(l.depth));
        if (!b)
            continue;
        ComparisonRow row;
        row.depth = l.depth;
        for (int c = 0; c < 2; ++c) {
            row.value[c] = l.reading(c).value();
            row.base[c] = b->reading(c).value();
            row.change[c] = row.value[c] - row.base[c];
        }
        result.rows << row;
    }
    // Deepest first, whatever order the lines came in.
    std::stable_sort(result.rows.begin(), result.rows.end(),
                     [](const ComparisonRow &a, const ComparisonRow &b) { return a.depth > b.depth; });
    // The sum runs from the deepest row upward, so the deepest row's cumulative equals its own
    // change. Changes 5, -2, 8 give 5, 3, 11. This relies on the sort above.
    int sum[2] = {};
    for (ComparisonRow &row : result.rows) {
        for (int c = 0; c < 2; ++c) {
            sum[c] += row.change[c];
            row.cumulative[c] = sum[c];
        }
    }
    // Runs after the sort, so neighbours are neighbouring depths.
    markJumps(result.rows, 0);
    markJumps(result.rows, 1);
    return result;
}

QString comparisonTable(const Comparison &comparison)
{
    if (comparison.noDepthInCommon())
        return noDepthInCommonText + u'\n';
    const bool mm = comparison.probeConstant.has_value();
    auto cell = [](const QString &t, int width) { return t.rightJustified(width); };
    // Positive numbers get a "+", while zero and negative numbers print as they are.
    auto num = [](int v) { return (v > 0 ? QStringLiteral("+") : QString()) + QString::number(v); };
    auto mmText = [&](int v) { return QString::number(comparison.millimetres(v), 'f', 2); };

    QString out = cell(QStringLiteral("depth"), 7);
    for (const char *name : {"S1", "S2"}) {
        const QString n = QString::fromLatin1(name);
        out += cell(n, 8) + cell(n + QStringLiteral(" base"), 9) + cell(u'd' + n, 8) + cell(QStringLiteral("cum ") + n, 9);
        // Millimetre columns appear only with K and without the tube's own columns, which take
        // their place.
        if (mm && !comparison.tubeOwn)
            out += cell(u'd' + n + QStringLiteral(" mm"), 10) + cell(QStringLiteral("cum mm"), 9);
    }
    const QString unit = comparison.tubeMillimetres ? QStringLiteral(" mm") : QString();
    if (comparison.tubeOwn)
        for (const char *axis : {"A", "B"})
            out += cell(u'd' + QLatin1String(axis) + unit, 10) + cell(QStringLiteral("cum ") + QLatin1String(axis) + unit, 11);
    out += QStringLiteral("  jump\n");
    for (const ComparisonRow &r : comparison.rows) {
        out += cell(QString::number(r.depth, 'f', 1), 7);
        QStringList jumps;
        for (int c = 0; c < 2; ++c) {
            out += cell(num(r.value[c]), 8) + cell(num(r.base[c]), 9) + cell(num(r.change[c]), 8)
                + cell(num(r.cumulative[c]), 9);
            if (mm && !comparison.tubeOwn)
                out += cell(mmText(r.change[c]), 10) + cell(mmText(r.cumulative[c]), 9);
            if (r.jump[c])
                jumps << QStringLiteral("S%1").arg(c + 1);
        }
        if (comparison.tubeOwn)
            for (int c = 0; c < 2; ++c) {
                // The tube's values print with two decimals in millimetres and one in reading
                // units.
                const int decimals = comparison.tubeMillimetres ? 2 : 1;
                out += r.inTube ? cell(QString::number(r.tubeIncremental[c], 'f', decimals), 10)
                                      + cell(QString::number(r.tubeCumulative[c], 'f', decimals), 11)
                                : cell(QStringLiteral("-"), 10) + cell(QStringLiteral("-"), 11);
            }
        // The jump column names the channels that jumped, e.g. "  S1 S2", and is empty otherwise.
        out += (jumps.isEmpty() ? QString() : QStringLiteral("  ") + jumps.join(u' ')) + u'\n';
    }
    if (comparison.tubeOwn)
        out += QStringLiteral("A and B as the tube's history has them: ") + comparison.tubeTitle + u'\n';
    if (mm)
        out += QStringLiteral("K = %1 readings per unit of sine, step %2 mm\n")
                   .arg(*comparison.probeConstant)
                   .arg(comparison.stepMm, 0, 'f', 0);
    return out;
}
