/*
 * Works out checksum statistics per axis. checksumPoints collects S1 + S3 or S2 + S4 at each read
 * depth. checksumAxis compares the mean and sample sd of these with the baseline's to test for a
 * shift. It also measures each value's distance from the median, in robust sd units, to find
 * outliers.
 */
#include "tubechecksum.h"

#include <algorithm>
#include <cmath>

namespace {

// Takes a copy, so sorting leaves the caller's list untouched; an empty list gives 0.
double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Uses the sample sd (n - 1); the sd is 0 with fewer than two points, and the mean is 0 with none.
void meanAndSd(const QList<ChecksumPoint> &points, int *count, double *mean, double *sd)
{
    *count = int(points.size());
    double sum = 0;
    for (const ChecksumPoint &p : points)
        sum += p.value;
    *mean = points.isEmpty() ? 0 : sum / double(points.size());
    double squares = 0;
    for (const ChecksumPoint &p : points)
        squares += (p.value - *mean) * (p.value - *mean);
    *sd = points.size() > 1 ? std::sqrt(squares / double(points.size() - 1)) : 0;
}

} // namespace

ChecksumAxis checksumAxis(const QList<ChecksumPoint> &survey, const QList<ChecksumPoint> &baseline)
{
    ChecksumAxis c;
    meanAndSd(survey, &c.count, &c.mean, &c.sd);
    meanAndSd(baseline, &c.baselineCount, &c.baselineMean, &c.baselineSd);
    c.shift = c.mean - c.baselineMean;
    // When both sds are 0, se is 0 and any nonzero shift is significant. Example: mean 40 with sd
    // 3 over 9 depths, baseline sd 0: se = sqrt(9/9) = 1, and 40 > 3, so the shift is significant.
    if (c.count && c.baselineCount) {
        const double se = std::sqrt(c.sd * c.sd / c.count + c.baselineSd * c.baselineSd / c.baselineCount);
        c.shiftSignificant = std::abs(c.shift) > 3 * se;
    }
    QList<double> values, deviations;
    for (const ChecksumPoint &p : survey)
        values << p.value;
    c.median = median(values);
    for (double v : values)
        deviations << std::abs(v - c.median);
    // Example: checksums 10, 11, 12, 13, 100 have median 12 and deviations 2, 1, 0, 1, 88, whose
    // median is 1. That gives 1.4826, raised to the floor 2, so the limit is 10 and only 100 is an
    // outlier. An empty survey gives no outliers.
    c.robustSd = std::max(robustSdFloor, 1.4826 * median(deviations));
    for (const ChecksumPoint &p : survey)
        if (std::abs(p.value - c.median) > outlierMultiple * c.robustSd)
            c.outliers << p;
    std::sort(c.outliers.begin(), c.outliers.end(),
              [](const ChecksumPoint &a, const ChecksumPoint &b) { return a.depth > b.depth; });
    return c;
}

QList<ChecksumPoint> checksumPoints(const Survey &survey, int axis)
{
    QList<ChecksumPoint> points;
    for (const SurveyLine &l : survey.lines)
        if (!l.missing())
            points << ChecksumPoint{l.depth, double(l.reading(axis).value() + l.reading(axis + 2).value())};
    // The sort is stable, so lines at one depth keep their file order.
    std::stable_sort(points.begin(), points.end(),
                     [](const ChecksumPoint &a, const ChecksumPoint &b) { return a.depth > b.depth; });
    return points;
}
