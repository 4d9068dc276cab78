#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// A tube's settings and their texts: what the archive stores and the command
// line and the Tube window type. Every value written reads back as the same
// value.

enum class Reduction { Single, Pairs };
enum class FixedEnd { Bottom, Top };

struct DepthRange
{
    double from = 0; // metres, from <= to
    double to = 0;
    bool contains(double depth) const { return depth >= from - 1e-6 && depth <= to + 1e-6; }
    bool operator==(const DepthRange &) const = default;
};

// The four systematic errors of a probe survey (see tubefit.h). Bias is
// always fitted with a stable range; the other three are asked for per
// survey.
enum class ErrorTerm { Bias, Sensitivity, Rotation, Depth };
inline constexpr int errorTermCount = 4;
inline unsigned termBit(ErrorTerm t) { return 1u << unsigned(t); }
// "bias", "sensitivity", "rotation", "depth"
QString errorTermName(ErrorTerm t);

// The terms asked for one survey: some of sensitivity, rotation and depth,
// or those found significant (`automatic`).
struct CorrectionRequest
{
    unsigned terms = 0; // termBit()s, never Bias
    bool automatic = false;
    bool operator==(const CorrectionRequest &) const = default;
};
// "sensitivity,rotation", "auto"; empty for nothing.
QString correctionText(const CorrectionRequest &c);
// From its text; nothing with the reason when a word is not a term.
std::optional<CorrectionRequest> parseCorrection(const QString &text, QString *why);

// The probe constants a probe can have, readings per unit of sine.
inline constexpr double probeConstantMin = 100;
inline constexpr double probeConstantMax = 1000000;
inline bool probeConstantUsable(double k) { return k >= probeConstantMin && k <= probeConstantMax; }

// A tube's settings; ids are the archive's survey ids.
struct TubeSettings
{
    std::optional<qint64> baseline;         // the baseline survey as set
    std::optional<double> probeConstant;    // K, readings per unit of sine
    Reduction reduction = Reduction::Single;
    FixedEnd fixedEnd = FixedEnd::Bottom;
    std::optional<double> azimuth;          // A+ azimuth when the header's north is not a number
    std::optional<DepthRange> stable;       // the range the corrections are fitted over
    std::optional<double> alert, alarm;     // cumulative resultant (mm; reading units without K)
    std::optional<double> rateAlert, rateAlarm; // per day
    QSet<qint64> excluded;                  // surveys left out of the history
    QHash<qint64, CorrectionRequest> corrections; // terms corrected beside bias, per survey

    bool hasLevel() const { return alert || alarm || rateAlert || rateAlarm; }
    bool operator==(const TubeSettings &) const = default;
};

// The tube settings by the names the command line and the archive use:
// "baseline", "k", "reduction", "fixed-end", "azimuth", "stable", "alert",
// "alarm", "rate-alert", "rate-alarm" (and "exclude:", "include" and
// "correct" for surveys).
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
inline constexpr const char *correct = "correct";
} // namespace tubekey

// The keys whose values are plain text (every one but baseline, the
// exclusions and the corrections).
const QStringList &tubeValueKeys();

// Sets `key` of `settings` from its text; an empty text clears it. False with
// the reason ("alert must be a number of mm above 0") when the text does not
// fit the key; `settings` is then unchanged. Not for baseline, exclusions or
// corrections.
bool applyTubeSetting(TubeSettings &settings, const QString &key, const QString &value, QString *why);
// The text of `key` in `settings` as stored and typed ("45.0-50.0", "pairs");
// empty when not set. Not for baseline, exclusions or corrections.
QString tubeSettingText(const TubeSettings &settings, const QString &key);
// What makes the settings contradict themselves ("the alert level 20 mm is
// above the alarm level 12 mm"); empty when nothing does.
QString tubeSettingsConflict(const TubeSettings &settings);

// A number as stored: the shortest decimal that reads back as `v`, never
// with an exponent ("100000", "0.0000001").
QString settingNumberText(double v);
// A number as typed: digits with an optional "." part and sign; nothing else
// (no "," separator, no exponent, no "nan").
std::optional<double> settingNumber(const QString &text);
