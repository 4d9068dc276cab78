#include "tube.h"
#include "csv.h"
#include "headertext.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using F = BlockHeader::Field;

int tenths(double depth) { return int(std::lround(depth * 10)); }

// A decimal number as typed: digits with an optional "." part and sign;
// nothing else (no "," separator, no exponent, no "nan").
std::optional<double> decimal(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// The shortest text that reads back as `v`, "." as the separator.
QString decimalText(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// A depth in metres, at least one decimal: "45.0", "12.25".
QString metresText(double v)
{
    QString t = decimalText(v);
    if (!t.contains(u'.') && !t.contains(u'e'))
        t += QStringLiteral(".0");
    return t;
}

QString optionalText(const std::optional<double> &v)
{
    return v ? decimalText(*v) : QString();
}

// A and B of a line as the reduction reads them, and the checksums.
struct Axes
{
    double value[2] = {};
    std::optional<double> checksum[2];
};

Axes axesOf(const SurveyLine &l, Reduction reduction)
{
    Axes a;
    for (int c = 0; c < 2; ++c) {
        if (reduction == Reduction::Pairs) {
            const int there = l.reading(c).value();
            const int back = l.reading(c + 2).value();
            a.value[c] = (there - back) / 2.0;
            a.checksum[c] = double(there + back);
        } else {
            a.value[c] = l.reading(c).value();
        }
    }
    return a;
}

// a > b by more than rounding in sums of a few hundred terms.
bool clearlyMore(double a, double b)
{
    return a - b > 1e-9 * std::max(1.0, std::abs(b));
}

// A number with `decimals` decimals, never "-0.000".
QByteArray fixed(double v, int decimals)
{
    QByteArray t = QByteArray::number(v, 'f', decimals);
    if (t.startsWith('-') && t.count('0') == t.size() - (decimals ? 2 : 1))
        t.remove(0, 1);
    return t;
}

QString levelText(double v, bool millimetres) { return tubeValueText(v, millimetres); }

} // namespace

const QStringList &tubeValueKeys()
{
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
    auto positive = [&](std::optional<double> &field, const QString &what) {
        if (clear) {
            field.reset();
            return true;
        }
        const auto d = decimal(v);
        if (!d || *d <= 0) {
            *why = QStringLiteral("%1 must be a number above 0 (%2), not \"%3\"").arg(key, what, value);
            return false;
        }
        field = d;
        return true;
    };
    if (key == QLatin1String(tubekey::k))
        return positive(s.probeConstant, QStringLiteral("readings per unit of sine"));
    if (key == QLatin1String(tubekey::alert) || key == QLatin1String(tubekey::alarm))
        return positive(key == QLatin1String(tubekey::alert) ? s.alert : s.alarm, QStringLiteral("mm"));
    if (key == QLatin1String(tubekey::rateAlert))
        return positive(s.rateAlert, QStringLiteral("mm per day"));
    if (key == QLatin1String(tubekey::rateAlarm))
        return positive(s.rateAlarm, QStringLiteral("mm per day"));
    if (key == QLatin1String(tubekey::reduction)) {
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
        const auto d = decimal(v);
        if (!d || *d < 0 || *d > 360) {
            *why = QStringLiteral("azimuth must be degrees from 0 to 360, not \"%1\"").arg(value);
            return false;
        }
        s.azimuth = *d == 360 ? 0 : *d;
        return true;
    }
    if (key == QLatin1String(tubekey::stable)) {
        if (clear) {
            s.stable.reset();
            return true;
        }
        static const QRegularExpression range(QStringLiteral("^\\s*([0-9.]+)\\s*-\\s*([0-9.]+)\\s*$"));
        const auto m = range.match(v);
        const auto from = m.hasMatch() ? decimal(m.captured(1)) : std::nullopt;
        const auto to = m.hasMatch() ? decimal(m.captured(2)) : std::nullopt;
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
    return {};
}

QString TubeHistory::unit() const
{
    return millimetres ? QStringLiteral("mm") : QStringLiteral("reading units");
}

QString TubeHistory::rateUnit() const
{
    return millimetres ? QStringLiteral("mm/day") : QStringLiteral("reading units/day");
}

const TubeSurveyResult *TubeHistory::newest() const
{
    for (auto it = surveys.crbegin(); it != surveys.crend(); ++it)
        if (!it->excluded)
            return &*it;
    return nullptr;
}

const TubeSurveyResult *TubeHistory::find(qint64 id) const
{
    for (const TubeSurveyResult &r : surveys)
        if (r.id == id)
            return &r;
    return nullptr;
}

QDateTime surveyTime(const Survey &s)
{
    const QByteArray d = s.header.field(F::date).trimmed();
    const QByteArray t = s.header.field(F::time).trimmed();
    auto digits = [](const QByteArray &b) {
        return b.size() == 6 && std::all_of(b.begin(), b.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(d) || !digits(t))
        return {};
    const QDate date(2000 + d.mid(4, 2).toInt(), d.mid(2, 2).toInt(), d.left(2).toInt());
    const QTime time(t.left(2).toInt(), t.mid(2, 2).toInt(), t.mid(4, 2).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

std::optional<double> northAzimuth(const Survey &s)
{
    const auto v = decimal(QString::fromLatin1(s.header.field(F::north)));
    if (!v)
        return std::nullopt;
    return std::fmod(std::fmod(*v, 360.0) + 360.0, 360.0);
}

QString tubeValueText(double value, bool millimetres)
{
    return QString::number(value, 'f', 1) + (millimetres ? QStringLiteral(" mm") : QStringLiteral(" reading units"));
}

QString tubeRateText(double value, bool millimetres)
{
    return QString::number(value, 'f', 2)
        + (millimetres ? QStringLiteral(" mm/day") : QStringLiteral(" reading units/day"));
}

QString bearingText(double bearing)
{
    return std::isnan(bearing) ? QStringLiteral("-") : QString::number(bearing, 'f', 1) + QChar(0x00B0);
}

QString tubeWhenText(const TubeSurveyResult &r)
{
    if (!r.when.isValid())
        return QStringLiteral("no date");
    return momentText(r.when) + (r.timeNotReal ? QStringLiteral(" (downloaded)") : QString());
}

TubeState tubeState(const TubeSettings &s, bool mm, double largest, double largestDepth,
                    std::optional<double> rate, double rateDepth)
{
    TubeState st;
    const double speed = rate ? std::abs(*rate) : 0;
    auto reached = [](const std::optional<double> &level, double v) { return level && v >= *level; };
    auto say = [&](TubeState::Level level, const char *name, bool ofRate) {
        st.level = level;
        st.value = ofRate ? *rate : largest;
        st.depth = ofRate ? rateDepth : largestDepth;
        const QString head = level == TubeState::Alarm ? QStringLiteral("ALARM") : QStringLiteral("ALERT");
        const std::optional<double> &lv = ofRate ? (level == TubeState::Alarm ? s.rateAlarm : s.rateAlert)
                                                 : (level == TubeState::Alarm ? s.alarm : s.alert);
        st.text = QStringLiteral("%1: %2 at %3 m (%4 level %5)")
                      .arg(head,
                           ofRate ? tubeRateText(st.value, mm) : levelText(st.value, mm),
                           QString::number(st.depth, 'f', 1),
                           (ofRate ? QStringLiteral("rate ") : QString()) + QLatin1String(name),
                           ofRate ? tubeRateText(*lv, mm) : levelText(*lv, mm));
    };
    if (reached(s.alarm, largest))
        say(TubeState::Alarm, "alarm", false);
    else if (reached(s.rateAlarm, speed))
        say(TubeState::Alarm, "alarm", true);
    else if (reached(s.alert, largest))
        say(TubeState::Alert, "alert", false);
    else if (reached(s.rateAlert, speed))
        say(TubeState::Alert, "alert", true);
    else
        st.text = QStringLiteral("normal");
    return st;
}

TubeHistory tubeHistory(const QList<TubeSurvey> &input, const TubeSettings &settings)
{
    TubeHistory h;
    h.settings = settings;
    const std::optional<double> k =
        settings.probeConstant && *settings.probeConstant > 0 && std::isfinite(*settings.probeConstant)
            ? settings.probeConstant
            : std::nullopt;
    h.millimetres = k.has_value();

    // Order: the header's date and time, else the first download; ties by id.
    struct Placed
    {
        const TubeSurvey *s;
        QDateTime when;
        bool notReal;
    };
    QList<Placed> order;
    for (const TubeSurvey &t : input) {
        QDateTime when = surveyTime(t.survey);
        const bool notReal = !when.isValid();
        if (notReal && t.firstDownloadedUtc.isValid()) {
            // The header's times are the unit's local clock; so is this.
            const QDateTime local = t.firstDownloadedUtc.toLocalTime();
            when = QDateTime(local.date(), local.time(), Qt::UTC);
        }
        order << Placed{&t, when, notReal};
    }
    std::stable_sort(order.begin(), order.end(), [](const Placed &a, const Placed &b) {
        if (a.when.isValid() != b.when.isValid())
            return a.when.isValid(); // no time at all: last
        if (a.when != b.when)
            return a.when < b.when;
        return a.s->id < b.s->id;
    });

    const TubeSurvey *base = nullptr;
    if (settings.baseline)
        for (const Placed &p : order)
            if (p.s->id == *settings.baseline)
                base = p.s;
    if (!base) {
        for (const Placed &p : order)
            if (!settings.excluded.contains(p.s->id)) {
                base = p.s;
                h.baselineDefault = true;
                break;
            }
    }
    if (base)
        h.baselineId = base->id;

    auto deviation = [&](double reading, const Survey &s) { return k ? reading / *k * (s.step() * 1000) : reading; };

    QHash<int, double> baseDev[2];
    if (base)
        for (const SurveyLine &l : base->survey.lines) {
            if (l.missing())
                continue;
            const Axes a = axesOf(l, settings.reduction);
            for (int c = 0; c < 2; ++c)
                baseDev[c].insert(tenths(l.depth), deviation(a.value[c], base->survey));
        }

    const TubeSurveyResult *previous = nullptr;
    for (const Placed &p : order) {
        TubeSurveyResult r;
        r.id = p.s->id;
        r.when = p.when;
        r.timeNotReal = p.notReal;
        r.excluded = settings.excluded.contains(r.id);
        r.baseline = base && base->id == r.id;
        if (r.excluded || !base) {
            h.surveys << r;
            continue;
        }
        const Survey &s = p.s->survey;
        for (const SurveyLine &l : s.lines) {
            if (l.missing() || !baseDev[0].contains(tenths(l.depth)))
                continue;
            const Axes a = axesOf(l, settings.reduction);
            TubeDepth d;
            d.depth = l.depth;
            for (int c = 0; c < 2; ++c) {
                d.incremental[c] = deviation(a.value[c], s) - baseDev[c].value(tenths(l.depth));
                d.checksum[c] = a.checksum[c];
            }
            r.depths << d;
        }
        std::stable_sort(r.depths.begin(), r.depths.end(),
                         [](const TubeDepth &a, const TubeDepth &b) { return a.depth > b.depth; });
        r.noDepthInCommon = r.depths.isEmpty();

        if (settings.stable) {
            double sum[2] = {};
            int n = 0;
            for (const TubeDepth &d : r.depths)
                if (settings.stable->contains(d.depth)) {
                    sum[0] += d.incremental[0];
                    sum[1] += d.incremental[1];
                    ++n;
                }
            if (n) {
                r.corrected = true;
                for (int c = 0; c < 2; ++c)
                    r.correction[c] = sum[c] / n;
                for (TubeDepth &d : r.depths)
                    for (int c = 0; c < 2; ++c)
                        d.incremental[c] -= r.correction[c];
            }
        }

        r.azimuth = northAzimuth(s);
        if (!r.azimuth)
            r.azimuth = settings.azimuth;
        const double azimuth = r.azimuth.value_or(0);
        double sum[2] = {};
        auto accumulate = [&](TubeDepth &d) {
            for (int c = 0; c < 2; ++c) {
                sum[c] += d.incremental[c];
                d.cumulative[c] = sum[c];
            }
            d.resultant = std::hypot(d.cumulative[0], d.cumulative[1]);
            if (d.resultant == 0) {
                d.bearing = std::nan("");
            } else {
                const double deg = std::atan2(d.cumulative[1], d.cumulative[0]) * 180 / std::numbers::pi;
                d.bearing = std::fmod(azimuth + deg + 720.0, 360.0);
            }
        };
        if (settings.fixedEnd == FixedEnd::Bottom)
            std::for_each(r.depths.begin(), r.depths.end(), accumulate);
        else
            std::for_each(r.depths.rbegin(), r.depths.rend(), accumulate);

        r.largestBearing = std::nan("");
        // The deepest of equal values: rounding in the sums must not move
        // the place of a movement that is the same from there up.
        for (const TubeDepth &d : r.depths)
            if (&d == &r.depths.front() || clearlyMore(d.resultant, r.largest)) {
                r.largest = d.resultant;
                r.largestDepth = d.depth;
                r.largestBearing = d.bearing;
            }

        if (previous && previous->when.isValid() && r.when.isValid() && previous->when != r.when) {
            const double days = previous->when.msecsTo(r.when) / 86400000.0;
            QHash<int, double> before;
            for (const TubeDepth &d : previous->depths)
                before.insert(tenths(d.depth), d.resultant);
            for (TubeDepth &d : r.depths) {
                const auto it = before.constFind(tenths(d.depth));
                if (it == before.constEnd())
                    continue;
                d.rate = (d.resultant - *it) / days;
                if (!r.rate || clearlyMore(std::abs(*d.rate), std::abs(*r.rate))) {
                    r.rate = d.rate;
                    r.rateDepth = d.depth;
                }
            }
        }
        r.state = tubeState(settings, h.millimetres, r.largest, r.largestDepth, r.rate, r.rateDepth);
        h.surveys << r;
        previous = &h.surveys.last();
    }
    return h;
}

QString tubeHistoryTable(const TubeHistory &h)
{
    auto cell = [](const QString &t, int width) { return t.rightJustified(width); };
    const QString u = h.millimetres ? QStringLiteral("mm") : QStringLiteral("units");
    const QString ru = h.millimetres ? QStringLiteral("mm/day") : QStringLiteral("units/day");
    QString out = cell(QStringLiteral("id"), 6) + QStringLiteral("  ") + QStringLiteral("date").leftJustified(25)
        + cell(QStringLiteral("largest ") + u, 16) + cell(QStringLiteral("at m"), 7) + cell(QStringLiteral("bearing"), 9)
        + cell(QStringLiteral("rate ") + ru, 17) + cell(QStringLiteral("at m"), 7) + QStringLiteral("  state\n");
    for (const TubeSurveyResult &r : h.surveys) {
        out += cell(QString::number(r.id), 6) + QStringLiteral("  ") + tubeWhenText(r).leftJustified(25);
        if (r.excluded) {
            out += QStringLiteral("excluded\n");
            continue;
        }
        if (r.noDepthInCommon) {
            out += QStringLiteral("no depth in common with the baseline\n");
            continue;
        }
        out += cell(QString::fromLatin1(fixed(r.largest, h.millimetres ? 2 : 1)), 16)
            + cell(QString::number(r.largestDepth, 'f', 1), 7) + cell(bearingText(r.largestBearing), 9)
            + cell(r.rate ? QString::fromLatin1(fixed(*r.rate, 3)) : QStringLiteral("-"), 17)
            + cell(r.rate ? QString::number(r.rateDepth, 'f', 1) : QStringLiteral("-"), 7) + QStringLiteral("  ")
            + r.state.text + (r.baseline ? QStringLiteral(" (baseline)") : QString())
            // A correction that rounds to nothing is left out of the line (the CSV file has it).
            + (r.corrected && (fixed(r.correction[0], 3) != "0.000" || fixed(r.correction[1], 3) != "0.000")
                   ? QStringLiteral("; bias correction A %1, B %2")
                                 .arg(QString::fromLatin1(fixed(r.correction[0], 3)),
                                      QString::fromLatin1(fixed(r.correction[1], 3)))
                           : QString())
            + u'\n';
    }
    return out;
}

QStringList tubeSettingsLines(const TubeHistory &h)
{
    const TubeSettings &s = h.settings;
    QStringList lines;
    lines << QStringLiteral("baseline: %1")
                 .arg(h.baselineId ? QStringLiteral("survey %1%2").arg(*h.baselineId).arg(
                                         h.baselineDefault ? QStringLiteral(" (the oldest; none set)") : QString())
                                   : QStringLiteral("none"));
    lines << QStringLiteral("k: %1").arg(s.probeConstant ? decimalText(*s.probeConstant)
                                                         : QStringLiteral("not set (values in reading units)"));
    lines << QStringLiteral("reduction: %1").arg(tubeSettingText(s, QLatin1String(tubekey::reduction)));
    lines << QStringLiteral("fixed-end: %1").arg(tubeSettingText(s, QLatin1String(tubekey::fixedEnd)));
    lines << QStringLiteral("azimuth: %1")
                 .arg(s.azimuth ? decimalText(*s.azimuth) + QStringLiteral(" (when the header's north is not a number)")
                                : QStringLiteral("from the header's north"));
    lines << QStringLiteral("stable: %1")
                 .arg(s.stable ? tubeSettingText(s, QLatin1String(tubekey::stable)) + QStringLiteral(" m")
                               : QStringLiteral("not set (no bias-shift correction)"));
    const QString u = h.unit();
    const QString ru = h.rateUnit();
    auto level = [](const std::optional<double> &v, const QString &unit) {
        return v ? decimalText(*v) + u' ' + unit : QStringLiteral("not set");
    };
    lines << QStringLiteral("alert: %1").arg(level(s.alert, u));
    lines << QStringLiteral("alarm: %1").arg(level(s.alarm, u));
    lines << QStringLiteral("rate-alert: %1").arg(level(s.rateAlert, ru));
    lines << QStringLiteral("rate-alarm: %1").arg(level(s.rateAlarm, ru));
    QList<qint64> excluded(s.excluded.begin(), s.excluded.end());
    std::sort(excluded.begin(), excluded.end());
    QStringList ids;
    for (qint64 id : excluded)
        ids << QString::number(id);
    lines << QStringLiteral("excluded: %1").arg(ids.isEmpty() ? QStringLiteral("none") : ids.join(QStringLiteral(", ")));
    return lines;
}

QByteArray tubeHistoryCsv(const TubeHistory &h, const Survey &any)
{
    // Client, site and tube as the survey CSV writes them: a text that a
    // spreadsheet would take for a formula gets its leading "'".
    auto field = [](const QString &t) { return csvTextCell(t); };
    QByteArray csv;
    csv += "# client," + field(any.headerText(F::client)) + "\r\n";
    csv += "# site," + field(any.headerText(F::site)) + "\r\n";
    csv += "# tube," + field(any.headerText(F::tubeNo)) + "\r\n";
    csv += "# unit," + field(h.unit()) + "\r\n";
    csv += "# baseline," + (h.baselineId ? QByteArray::number(*h.baselineId) : QByteArray()) + "\r\n";
    for (const QString &key : tubeValueKeys())
        csv += "# " + key.toUtf8() + ',' + field(tubeSettingText(h.settings, key)) + "\r\n";

    QList<const TubeSurveyResult *> shown;
    for (const TubeSurveyResult &r : h.surveys)
        if (!r.excluded)
            shown << &r;
    for (const TubeSurveyResult *r : shown) {
        csv += "# survey " + QByteArray::number(r->id) + ',' + field(tubeWhenText(*r));
        if (r->corrected)
            csv += ",correction A " + fixed(r->correction[0], 4) + " B " + fixed(r->correction[1], 4);
        csv += "\r\n";
    }
    QByteArray head = "depth_m";
    for (const TubeSurveyResult *r : shown)
        head += ",A " + QByteArray::number(r->id) + ",B " + QByteArray::number(r->id);
    csv += head + "\r\n";

    QSet<int> depthSet;
    QList<QHash<int, const TubeDepth *>> at;
    for (const TubeSurveyResult *r : shown) {
        QHash<int, const TubeDepth *> m;
        for (const TubeDepth &d : r->depths) {
            m.insert(tenths(d.depth), &d);
            depthSet.insert(tenths(d.depth));
        }
        at << m;
    }
    QList<int> depths(depthSet.begin(), depthSet.end());
    std::sort(depths.begin(), depths.end(), std::greater<int>());
    const int decimals = h.millimetres ? 3 : 1;
    for (int t : depths) {
        QByteArray line = QByteArray::number(t / 10.0, 'f', 1);
        for (const auto &m : at) {
            const TubeDepth *d = m.value(t);
            line += ',' + (d ? fixed(d->cumulative[0], decimals) : QByteArray());
            line += ',' + (d ? fixed(d->cumulative[1], decimals) : QByteArray());
        }
        csv += line + "\r\n";
    }
    return csv;
}
