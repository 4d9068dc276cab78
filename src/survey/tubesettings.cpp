/*
 * Turns tube settings into text and back. settingNumber accepts only plain decimals, and
 * settingNumberText writes the shortest such decimal, so a stored number reads back unchanged.
 * applyTubeSetting checks the text for each key before it assigns anything, so a refused value
 * leaves the settings untouched, and tubeSettingText gives the same key's text back.
 * parseCorrection and correctionText do the same for per-survey correction requests, and
 * tubeSettingsConflict checks the ordering between levels that each look valid on their own.
 */
#include "tubesettings.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// A depth in metres, at least one decimal: "45.0", "12.25".
QString metresText(double v)
{
    // Example: 45 gives "45", which becomes "45.0"; 12.25 stays as it is. 'f' never writes an
    // exponent that would hide a point.
    QString t = settingNumberText(v);
    if (!t.contains(u'.'))
        t += QStringLiteral(".0");
    return t;
}

// An unset value becomes an empty text, which applyTubeSetting reads back as clearing the setting.
QString optionalText(const std::optional<double> &v)
{
    return v ? settingNumberText(*v) : QString();
}

// Bias is left out, so parseCorrection refuses "bias". The order here is also the word order of
// correctionText.
const ErrorTerm askable[] = {ErrorTerm::Sensitivity, ErrorTerm::Rotation, ErrorTerm::Depth};

} // namespace

QString settingNumberText(double v)
{
    // 'f' with the shortest precision: the fewest digits that read back as
    // v, and never an exponent, which the reader refuses.
    QString t = QString::number(v, 'f', QLocale::FloatingPointShortest);
    // Negative zero prints as "-0" and is written as "0".
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t;
}

std::optional<double> settingNumber(const QString &text)
{
    // Accepts "5", "5.", ".5" and "+1.25"; refuses "1e3", "1,5", "nan" and "inf". Surrounding
    // spaces are trimmed first.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A number too large for a double is refused by the ok flag or the finiteness check.
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

QString errorTermName(ErrorTerm t)
{
    switch (t) {
    case ErrorTerm::Bias:
        return QStringLiteral("bias");
    case ErrorTerm::Sensitivity:
        return QStringLiteral("sensitivity");
    case ErrorTerm::Rotation:
        return QStringLiteral("rotation");
    case ErrorTerm::Depth:
        return QStringLiteral("depth");
    }
    // Reached only by a value outside the four enumerators.
    return {};
}

QString correctionText(const CorrectionRequest &c)
{
    // automatic wins over any bits. Otherwise, example: sensitivity and rotation give
    // "sensitivity,rotation", and no terms give an empty text.
    if (c.automatic)
        return QStringLiteral("auto");
    QStringList words;
    for (ErrorTerm t : askable)
        if (c.terms & termBit(t))
            words << errorTermName(t);
    return words.join(u',');
}

std::optional<CorrectionRequest> parseCorrection(const QString &text, QString *why)
{
    CorrectionRequest c;
    // Empty parts are skipped, so "" and ",," give a request with no terms. A repeated word only
    // sets its bit again. Words are matched case-sensitively after trimming, and `why` must not be
    // null.
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QString w = part.trimmed();
        bool known = false;
        if (w == QLatin1String("auto")) {
            c.automatic = known = true;
        } else {
            for (ErrorTerm t : askable)
                if (w == errorTermName(t)) {
                    c.terms |= termBit(t);
                    known = true;
                }
        }
        if (!known) {
            *why = QStringLiteral("the terms to correct are sensitivity, rotation, depth or auto, not \"%1\"").arg(w);
            return std::nullopt;
        }
    }
    // "auto" given together with any term is refused, while "auto,auto" passes.
    if (c.automatic && c.terms) {
        *why = QStringLiteral("auto picks the terms itself: give auto alone, not \"%1\"").arg(text.trimmed());
        return std::nullopt;
    }
    return c;
}

const QStringList &tubeValueKeys()
{
    // This order is also the order of the "# key" lines in tubeHistoryCsv.
    static const QStringList keys{QLatin1String(tubekey::k),         QLatin1String(tubekey::reduction),
                                  QLatin1String(tubekey::fixedEnd),  QLatin1String(tubekey::azimuth),
                                  QLatin1String(tubekey::stable),    QLatin1String(tubekey::alert),
                                  QLatin1String(tubekey::alarm),     QLatin1String(tubekey::rateAlert),
                                  QLatin1String(tubekey::rateAlarm)};
    return keys;
}

bool applyTubeSetting(TubeSettings &s, const QString &key, const QString &value, QString *why)
{
    const QString v = value.trimmed();
    const bool clear = v.isEmpty();
    // Shared by the four levels: clearing always succeeds, and 0 or a negative number is refused.
    // The message quotes the value as typed, before trimming.
    auto positive = [&](std::optional<double> &field, const QString &what) {
        if (clear) {
            field.reset();
            return true;
        }
        const auto d = settingNumber(v);
        if (!d || *d <= 0) {
            *why = QStringLiteral("%1 must be a number above 0 (%2), not \"%3\"").arg(key, what, value);
            return false;
        }
        field = d;
        return true;
    };
    if (key == QLatin1String(tubekey::k)) {
        if (clear) {
            s.probeConstant.reset();
            return true;
        }
        const auto d = settingNumber(v);
        // Accepts 100 to 1000000 inclusive.
        if (!d || !probeConstantUsable(*d)) {
            *why = QStringLiteral("k must be a number from %1 to %2 (readings per unit of sine), not \"%3\"")
                       .arg(settingNumberText(probeConstantMin), settingNumberText(probeConstantMax), value);
            return false;
        }
        s.probeConstant = d;
        return true;
    }
    if (key == QLatin1String(tubekey::alert) || key == QLatin1String(tubekey::alarm))
        return positive(key == QLatin1String(tubekey::alert) ? s.alert : s.alarm, QStringLiteral("mm"));
    if (key == QLatin1String(tubekey::rateAlert))
        return positive(s.rateAlert, QStringLiteral("mm per day"));
    if (key == QLatin1String(tubekey::rateAlarm))
        return positive(s.rateAlarm, QStringLiteral("mm per day"));
    if (key == QLatin1String(tubekey::reduction)) {
        // Clearing restores the default Single, so tubeSettingText never returns an empty text for
        // reduction. Fixed-end below works the same way with Bottom.
        if (clear || v == QLatin1String("single"))
            s.reduction = Reduction::Single;
        else if (v == QLatin1String("pairs"))
            s.reduction = Reduction::Pairs;
        else {
            *why = QStringLiteral("reduction is single or pairs, not \"%1\"").arg(value);
            return false;
        }
        return true;
    }
    if (key == QLatin1String(tubekey::fixedEnd)) {
        if (clear || v == QLatin1String("bottom"))
            s.fixedEnd = FixedEnd::Bottom;
        else if (v == QLatin1String("top"))
            s.fixedEnd = FixedEnd::Top;
        else {
            *why = QStringLiteral("fixed-end is bottom or top, not \"%1\"").arg(value);
            return false;
        }
        return true;
    }
    if (key == QLatin1String(tubekey::azimuth)) {
        if (clear) {
            s.azimuth.reset();
            return true;
        }
        const auto d = settingNumber(v);
        if (!d || *d < 0 || *d > 360) {
            *why = QStringLiteral("azimuth must be degrees from 0 to 360, not \"%1\"").arg(value);
            return false;
        }
        // 360 is stored as 0, so "360" reads back as "0".
        s.azimuth = *d == 360 ? 0 : *d;
        return true;
    }
    if (key == QLatin1String(tubekey::stable)) {
        if (clear) {
            s.stable.reset();
            return true;
        }
        // The pattern allows only digits and points, so signs are refused. "1.2.3" passes the
        // pattern but settingNumber then refuses it. Example: "45 - 50" is stored as {45, 50} and
        // reads back as "45.0-50.0". A FROM equal to TO is accepted.
        static const QRegularExpression range(QStringLiteral("^\\s*([0-9.]+)\\s*-\\s*([0-9.]+)\\s*$"));
        const auto m = range.match(v);
        const auto from = m.hasMatch() ? settingNumber(m.captured(1)) : std::nullopt;
        const auto to = m.hasMatch() ? settingNumber(m.captured(2)) : std::nullopt;
        if (!from || !to || *from > *to) {
            *why = QStringLiteral("stable must be a depth range FROM-TO in metres, FROM not below TO "
                                  "(45.0-50.0), not \"%1\"")
                       .arg(value);
            return false;
        }
        s.stable = DepthRange{*from, *to};
        return true;
    }
    *why = QStringLiteral("\"%1\" is not a tube setting").arg(key);
    return false;
}

QString tubeSettingText(const TubeSettings &s, const QString &key)
{
    if (key == QLatin1String(tubekey::k))
        return optionalText(s.probeConstant);
    if (key == QLatin1String(tubekey::reduction))
        return s.reduction == Reduction::Pairs ? QStringLiteral("pairs") : QStringLiteral("single");
    if (key == QLatin1String(tubekey::fixedEnd))
        return s.fixedEnd == FixedEnd::Top ? QStringLiteral("top") : QStringLiteral("bottom");
    if (key == QLatin1String(tubekey::azimuth))
        return optionalText(s.azimuth);
    if (key == QLatin1String(tubekey::stable))
        return s.stable ? metresText(s.stable->from) + u'-' + metresText(s.stable->to) : QString();
    if (key == QLatin1String(tubekey::alert))
        return optionalText(s.alert);
    if (key == QLatin1String(tubekey::alarm))
        return optionalText(s.alarm);
    if (key == QLatin1String(tubekey::rateAlert))
        return optionalText(s.rateAlert);
    if (key == QLatin1String(tubekey::rateAlarm))
        return optionalText(s.rateAlarm);
    // An unknown key gives an empty text, the same as an unset value.
    return {};
}

QString tubeSettingsConflict(const TubeSettings &s)
{
    // Checked only when both levels are set, and equal levels are allowed. Only the first conflict
    // found is reported, the alert levels before the rate levels.
    if (s.alert && s.alarm && *s.alert > *s.alarm)
        return QStringLiteral("the alert level %1 is above the alarm level %2: alert must not be above alarm")
            .arg(settingNumberText(*s.alert), settingNumberText(*s.alarm));
    if (s.rateAlert && s.rateAlarm && *s.rateAlert > *s.rateAlarm)
        return QStringLiteral("the rate alert level %1 is above the rate alarm level %2: rate-alert must not be "
                              "above rate-alarm")
            .arg(settingNumberText(*s.rateAlert), settingNumberText(*s.rateAlarm));
    return {};
}
