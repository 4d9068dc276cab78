#pragma once

#include "download/survey.h"
#include "tubefit.h"
#include "tubesettings.h"

#include <QDateTime>
#include <QList>
#include <QHash>
#include <QSet>
#include <QString>
#include <cmath>
#include <optional>

// A tube over time: every survey of one tube (client, site and tube number)
// against the tube's baseline, with the tube's settings. Pure computation on
// surveys; nothing here reads the archive or draws.
//
// Axes: A is S1 (channel 1), B is S2 (channel 2). With the `pairs` reduction
// the probe ran both ways: A = (S1 - S3) / 2, B = (S2 - S4) / 2, and the
// checksums S1 + S3 and S2 + S4 are kept.
//
// Incremental deviation at a depth: reading / K x L (L the survey's step in
// mm); without K the reading itself, in reading units. Incremental
// displacement: the survey's deviation minus the baseline's at the same depth.
// Cumulative displacement: the incremental ones summed from the fixed end
// (the deepest depth, or the shallowest) to each depth, that depth included.
// Resultant R = sqrt(A^2 + B^2); bearing = A+ azimuth + atan2(B, A), 0..360
// degrees, B+ 90 degrees clockwise from A+.
//
// Corrections: with a stable depth range set, each survey's bias (per axis)
// is fitted over that range and taken off every depth, so the stable zone
// stays vertical; the terms asked for a survey (`correct`) are fitted with
// it (see tubefit.h) and taken off every depth as well, before the sums.
//
// Rate: the change of the cumulative displacement vector at each depth since
// the previous survey of the tube that is not excluded, per day:
// sqrt(dA^2 + dB^2) / days, never negative; the survey's rate is the largest
// over depths, with its depth.

// One survey of the tube as the history takes it.
struct TubeSurvey
{
    qint64 id = 0;
    Survey survey;
    QDateTime firstDownloadedUtc; // places a survey whose header date or time is not real
};

struct TubeDepth
{
    double depth = 0;
    double displacement[2] = {}; // A, B: incremental displacement as measured
    double incremental[2] = {}; // A, B: incremental displacement, corrected
    double cumulative[2] = {};  // A, B: cumulative displacement
    double resultant = 0;       // of the cumulative
    double bearing = 0;         // of the cumulative, degrees 0..360; NaN when the resultant is 0
    std::optional<double> checksum[2]; // pairs: S1 + S3, S2 + S4 (reading units)
    std::optional<double> rate; // per day, of the cumulative displacement vector
};

struct TubeState
{
    enum Level { Normal, Alert, Alarm };
    Level level = Normal;
    double value = 0;
    double depth = 0;
    QString text; // "ALARM: 23.4 mm at 12.5 m (alarm level 20.0 mm)", "normal"
};

struct TubeSurveyResult
{
    qint64 id = 0;
    QDateTime when;         // header date and time (or first download when not real)
    bool timeNotReal = false;
    bool excluded = false;  // left out: nothing below is worked out
    bool baseline = false;
    bool noDepthInCommon = false;
    QList<TubeDepth> depths; // deepest first
    bool corrected = false;
    double correction[2] = {}; // the bias taken off A and B
    AxisFit fit[2];            // A, B: the terms fitted and taken off (bias and those asked)
    unsigned applied[2] = {};  // A, B: the terms beside bias taken off (termBit()s)
    QString correctionNote;    // why a term asked was not taken off
    std::optional<double> azimuth; // A+ azimuth used for the bearing
    // The largest cumulative resultant, its depth and bearing.
    double largest = 0;
    double largestDepth = 0;
    double largestBearing = 0;
    std::optional<double> rate; // the largest over depths
    double rateDepth = 0;
    TubeState state;
};

struct TubeHistory
{
    TubeSettings settings;
    bool millimetres = false;  // K known: values in mm, rates in mm/day
    std::optional<qint64> baselineId; // the baseline used (as set, or the oldest kept)
    bool baselineDefault = false;     // the oldest survey, since none is set
    QList<TubeSurveyResult> surveys;  // oldest first, excluded ones too
    // The baseline at each depth (by depthKey()): its incremental deviation
    // on A and B, their gradients over depth (per metre, depth growing
    // downward) and, with pairs, its checksums.
    struct BaseDepth
    {
        double depth = 0;
        double deviation[2] = {};
        double gradient[2] = {};
        std::optional<double> checksum[2];
    };
    QHash<int, BaseDepth> base;

    // The unit of displacements: "mm" or "reading units"; of rates "mm/day" ...
    QString unit() const;
    QString rateUnit() const;
    // The newest survey that is not excluded; nullptr when there is none.
    const TubeSurveyResult *newest() const;
    const TubeSurveyResult *find(qint64 id) const;
};

// A and B of a line as the reduction reads them (reading units), and with
// pairs the checksums S1 + S3 and S2 + S4.
struct TubeAxes
{
    double value[2] = {};
    std::optional<double> checksum[2];
};
TubeAxes tubeAxes(const SurveyLine &line, Reduction reduction);
// K as the history takes it: the one set, when a probe can have it.
std::optional<double> usableProbeConstant(const TubeSettings &settings);
// The incremental deviation of a reading of survey `s`: reading / K x L in
// mm (L the survey's step in mm); without K the reading itself.
double incrementalDeviation(double reading, const Survey &s, std::optional<double> k);

// When the survey was made: the header's date (DDMMYY) and time (hhmmss),
// read as they stand; invalid when either is not real.
QDateTime surveyTime(const Survey &survey);
// The A+ azimuth in the header's north field ("+045" is 45); nothing when
// it is blank or not a number.
std::optional<double> northAzimuth(const Survey &survey);

// The key of a depth in TubeHistory::base: tenths of a metre.
inline int depthKey(double depth) { return int(std::lround(depth * 10)); }
// The fit rows of survey `r` on `axis` over the stable range (empty without one).
QList<FitRow> tubeFitRows(const TubeHistory &history, const TubeSurveyResult &r, int axis);

// The baseline the history takes: the one set when it is among `surveys`,
// else the oldest not excluded (`byDefault`); `index` into `surveys`.
struct TubeBaseline
{
    qsizetype index = 0;
    bool byDefault = false;
};
std::optional<TubeBaseline> tubeBaseline(const QList<TubeSurvey> &surveys, const TubeSettings &settings);

// The history of a tube from its surveys (any order) and its settings.
TubeHistory tubeHistory(const QList<TubeSurvey> &surveys, const TubeSettings &settings);
// The surveys the newest kept survey's result is worked out from: the
// baseline and the two newest kept surveys (the newest, and the one its rate
// is taken against), as indexes into `surveys`, oldest first. Their lines are
// not looked at: the history of just these surveys gives the newest result
// the whole history gives, so a list of many tubes loads three surveys a tube.
QList<qsizetype> tubeNewestNeeds(const QList<TubeSurvey> &surveys, const TubeSettings &settings);

// The state against the settings' levels, given the largest resultant and
// the largest rate with their depths.
TubeState tubeState(const TubeSettings &settings, bool millimetres, double largest, double largestDepth,
                    std::optional<double> rate, double rateDepth);

// "12.3 mm", "1234 reading units"
QString tubeValueText(double value, bool millimetres);
// "0.52 mm/day"
QString tubeRateText(double value, bool millimetres);
// The corrections applied to `r` beside bias ("sensitivity A 1.02 %, B 0.98 %;
// rotation A 1.01°, B 0.99°"); empty without any.
QString tubeCorrectionText(const TubeSurveyResult &r);
// "13/05/24 10:45" (and " (downloaded)" when the header's time is not real)
QString tubeWhenText(const TubeSurveyResult &r);
// "123.4°" or "-"
QString bearingText(double bearing);

// One line a survey: id, date, largest resultant and depth, bearing, rate
// and depth, state; a header line first.
QString tubeHistoryTable(const TubeHistory &history);
// The cumulative displacement table as CSV: "#" lines for the tube and its
// settings, then depth rows, one A and one B column per survey.
QByteArray tubeHistoryCsv(const TubeHistory &history, const Survey &any);
// The settings as "key: value" lines for the terminal and the report.
QStringList tubeSettingsLines(const TubeHistory &history);
