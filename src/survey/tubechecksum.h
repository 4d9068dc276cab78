#pragma once

#include "download/survey.h"

#include <QList>
#include <optional>

// Checksum statistics of a survey read both ways (the `pairs` reduction):
// per axis, the checksum S1 + S3 (A) or S2 + S4 (B) at each depth, in
// reading units. A probe whose zero moved shows a checksum that moved the
// same at every depth (the shift); a single bad reading shows a checksum far
// from the others at that depth (an outlier).

struct ChecksumPoint
{
    double depth = 0;
    double value = 0;
};

struct ChecksumAxis
{
    int count = 0;
    double mean = 0, sd = 0;            // of the survey's checksums (sd with n - 1)
    int baselineCount = 0;
    double baselineMean = 0, baselineSd = 0;
    double shift = 0;                   // mean - baseline mean
    bool shiftSignificant = false;      // |shift| > 3 sqrt(sd²/n + sd_base²/n_base)
    double median = 0, robustSd = 0;    // 1.4826 x the median absolute deviation, at least robustSdFloor
    QList<ChecksumPoint> outliers;      // more than outlierMultiple robust sd from the median, deepest first
};

inline constexpr double robustSdFloor = 2;     // reading units
inline constexpr double outlierMultiple = 5;

// The statistics of `survey`'s checksums on one axis against the baseline's.
ChecksumAxis checksumAxis(const QList<ChecksumPoint> &survey, const QList<ChecksumPoint> &baseline);

// The checksums of `survey` on `axis` (0: S1 + S3, 1: S2 + S4) at each of its
// depths with a reading, deepest first.
QList<ChecksumPoint> checksumPoints(const Survey &survey, int axis);
