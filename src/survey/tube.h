#pragma once

#include "download/survey.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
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
// Bias-shift correction: with a stable depth range set, each survey's mean
// incremental displacement over that range (per axis) is taken off every
// depth, so the stable zone stays vertical.
//
// Rate: the change of cumulative resultant at each depth since the previous
// survey of the tube, per day; the survey's rate is the largest in size.

enum class Reduction { Single, Pairs };
enum class FixedEnd { Bottom, Top };

struct DepthRange
{
    double from = 0; // metres, from <= to
    double to = 0;
    bool contains(double depth) const { return depth >= from - 1e-6 && depth <= to + 1e-6; }
    bool operator==(const DepthRange &) const = default;
};

// A tube's settings; ids are the archive's survey ids.
struct TubeSettings
{
    std::optional<qint64> baseline;         // the baseline survey as set
    std::optional<double> probeConstant;    // K, readings per unit of sine
    Reduction reduction = Reduction::Single;
    FixedEnd fixedEnd = FixedEnd::Bottom;
    std::optional<double> azimuth;          // A+ azimuth when the header's north is not a number
    std::optional<DepthRange> stable;       // the bias-shift correction's stable range
    std::optional<double> alert, alarm;     // cumulative resultant (mm; reading units without K)
    std::optional<double> rateAlert, rateAlarm; // per day
    QSet<qint64> excluded;                  // surveys left out of the history
    std::optional<int> interval;            // days between surveys, for "due"/"overdue"

    bool hasLevel() const { return alert || alarm || rateAlert || rateAlarm; }
    bool operator==(const TubeSettings &) const = default;
};

// The tube settings by the names the command line and the archive use:
// "baseline", "k", "reduction", "fixed-end", "azimuth", "stable", "alert",
// "alarm", "rate-alert", "rate-alarm" (and "exclude:"/"include" for surveys).
namespace tubekey {
inline constexpr const char *baseline = "baseline";
inline constexpr const char *k = "k";
inline constexpr const char *reduction = "reduction";
inline constexpr const char *fixedEnd = "fixed-end";
inline constexpr const char *azimuth = "azimuth";
inline constexpr const char *stable = "stable";
inline constexpr const char *alert = "alert";
inline constexpr const char *alarm = "alarm";
inline constexpr const char *rateAlert = "rate-alert";
inline constexpr const char *rateAlarm = "rate-alarm";
inline constexpr const char *interval = "interval";
} // namespace tubekey

// The keys whose values are plain text (every one but baseline and the exclusions).
const QStringList &tubeValueKeys();
// Those and "interval" (the survey interval in days, which takes no part in
// the history): every key `tube ID KEY=VALUE` and the Tube window set.
const QStringList &tubeSettingKeys();

// Sets `key` of `settings` from its text; an empty text clears it. False with
// the reason ("alert must be a number of mm above 0") when the text does not
// fit the key; `settings` is then unchanged. Not for baseline or exclusions.
bool applyTubeSetting(TubeSettings &settings, const QString &key, const QString &value, QString *why);
// The text of `key` in `settings` as stored and typed ("45.0-50.0", "pairs");
// empty when not set. Not for baseline or exclusions.
QString tubeSettingText(const TubeSettings &settings, const QString &key);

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
    double incremental[2] = {}; // A, B: incremental displacement (bias-corrected)
    double cumulative[2] = {};  // A, B: cumulative displacement
    double resultant = 0;       // of the cumulative
    double bearing = 0;         // of the cumulative, degrees 0..360; NaN when the resultant is 0
    std::optional<double> checksum[2]; // pairs: S1 + S3, S2 + S4 (reading units)
    std::optional<double> rate; // per day, of the cumulative resultant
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
    double correction[2] = {}; // the mean taken off A and B
    std::optional<double> azimuth; // A+ azimuth used for the bearing
    // The largest cumulative resultant, its depth and bearing.
    double largest = 0;
    double largestDepth = 0;
    double largestBearing = 0;
    std::optional<double> rate; // the largest in size, signed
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

    // The unit of displacements: "mm" or "reading units"; of rates "mm/day" ...
    QString unit() const;
    QString rateUnit() const;
    // The newest survey that is not excluded; nullptr when there is none.
    const TubeSurveyResult *newest() const;
    const TubeSurveyResult *find(qint64 id) const;
};

// When the survey was made: the header's date (DDMMYY) and time (hhmmss),
// read as they stand; invalid when either is not real.
QDateTime surveyTime(const Survey &survey);
// The A+ azimuth in the header's north field ("+045" is 45); nothing when
// it is blank or not a number.
std::optional<double> northAzimuth(const Survey &survey);

// The history of a tube from its surveys (any order) and its settings.
TubeHistory tubeHistory(const QList<TubeSurvey> &surveys, const TubeSettings &settings);

// The state against the settings' levels, given the largest resultant and
// the largest rate with their depths.
TubeState tubeState(const TubeSettings &settings, bool millimetres, double largest, double largestDepth,
                    std::optional<double> rate, double rateDepth);

// "12.3 mm", "1234 reading units"
QString tubeValueText(double value, bool millimetres);
// "0.52 mm/day"
QString tubeRateText(double value, bool millimetres);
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
