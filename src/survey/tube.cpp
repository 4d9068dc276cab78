/*
 * Builds a tube's movement history from its surveys. tubeHistory places the surveys in time order,
 * picks a baseline, and turns the baseline's lines into a deviation and gradient for each depth.
 * Each survey that is kept then has those values subtracted depth by depth, and, when a stable
 * range is set, bias and any requested error terms are fitted and removed. The increments are
 * summed from the fixed end into cumulative displacement. The largest displacement and the fastest
 * rate since the previous kept survey are then judged against the alert and alarm levels. Depths
 * are matched throughout by tenths of a metre through depthKey. h.base must be filled before any
 * survey is worked out, because correct reads it through tubeFitRows.
 */
#include "tube.h"

#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <numbers>

namespace {

using F = BlockHeader::Field;

int tenths(double depth) { return depthKey(depth); }

// a > b by more than rounding in sums of a few hundred terms.
bool clearlyMore(double a, double b)
{
    // The tolerance is relative, at least 1e-9. With b = 1, a = 1.0000000005 is not clearly more,
    // so tiny differences from summing cannot make a value count as larger.
    return a - b > 1e-9 * std::max(1.0, std::abs(b));
}

QString levelText(double v, bool millimetres) { return tubeValueText(v, millimetres); }

} // namespace

QString TubeHistory::unit() const
{
    return millimetres ? QStringLiteral("mm") : QStringLiteral("reading units");
}

QString TubeHistory::rateUnit() const
{
    return millimetres ? QStringLiteral("mm/day") : QStringLiteral("reading units/day");
}

// Scans from the end of surveys, which tubeHistory fills in placed order, so the first survey not
// excluded is the latest. It returns nullptr when every survey is excluded or there are none. The
// pointer is only good while surveys is unchanged.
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

// With Pairs, channel c and channel c + 2 are combined. The value is half their difference and the
// checksum is their sum: 1200 and -1180 give 1190 and 20. Otherwise the reading is used as it is
// and the checksum keeps its default.
TubeAxes tubeAxes(const SurveyLine &l, Reduction reduction)
{
    TubeAxes a;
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

std::optional<double> usableProbeConstant(const TubeSettings &settings)
{
    return settings.probeConstant && probeConstantUsable(*settings.probeConstant) ? settings.probeConstant
                                                                                   : std::nullopt;
}

// With a constant, the reading is divided by k and scaled by the step in metres times 1000. A
// reading of 500 with k = 25000 and a 0.5 m step gives 10. Without a constant, the raw reading
// passes through.
double incrementalDeviation(double reading, const Survey &s, std::optional<double> k)
{
    return k ? reading / *k * (s.step() * 1000) : reading;
}

// Both fields must be exactly six digits after trimming, read as DDMMYY and hhmmss with the year
// after 2000. The result is labelled UTC even though it is the unit's own clock, so the times
// compare on an equal footing with those in placedInOrder. An unreadable field gives an invalid
// QDateTime.
QDateTime surveyTime(const Survey &s)
{
    const QByteArray d = s.header.value(F::date).trimmed();
    const QByteArray t = s.header.value(F::time).trimmed();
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
    const auto v = settingNumber(QString::fromLatin1(s.header.value(F::north)));
    if (!v)
        return std::nullopt;
    // The double fmod brings any angle into [0, 360): -90 becomes 270, and 450 becomes 90.
    return std::fmod(std::fmod(*v, 360.0) + 360.0, 360.0);
}


TubeState tubeState(const TubeSettings &s, bool mm, double largest, double largestDepth,
                    std::optional<double> rate, double rateDepth)
{
    TubeState st;
    const double speed = rate ? std::abs(*rate) : 0;
    // A level that is not set is never reached.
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
    // The first level reached decides the state, in this order: displacement alarm, rate alarm,
    // displacement alert, rate alert. A missing rate has a speed of 0, so it only trips a rate
    // level that is set at 0 or below.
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

// Only depths inside the stable range that the baseline also holds give rows. With no stable range
// set, the result is empty.
QList<FitRow> tubeFitRows(const TubeHistory &h, const TubeSurveyResult &r, int axis)
{
    QList<FitRow> rows;
    if (!h.settings.stable)
        return rows;
    for (const TubeDepth &d : r.depths) {
        if (!h.settings.stable->contains(d.depth))
            continue;
        const auto b = h.base.constFind(tenths(d.depth));
        if (b == h.base.constEnd())
            continue;
        rows << fitRow(axis, d.depth, d.displacement[axis], b->deviation[0], b->deviation[1], b->gradient[axis]);
    }
    // Deepest first, as the depths are.
    return rows;
}

namespace {

// The baseline's deviation, gradient and checksums at each of its depths.
QHash<int, TubeHistory::BaseDepth> baseDepths(const Survey &base, Reduction reduction,
                                             const std::function<double(double, const Survey &)> &deviation)
{
    // seen maps a depth's key to its place in list, so a depth read again overwrites its earlier
    // entry instead of adding a second one.
    QList<TubeHistory::BaseDepth> list;
    QHash<int, qsizetype> seen;
    for (const SurveyLine &l : base.lines) {
        if (l.missing())
            continue;
        const TubeAxes a = tubeAxes(l, reduction);
        TubeHistory::BaseDepth b;
        b.depth = l.depth;
        for (int c = 0; c < 2; ++c) {
            b.deviation[c] = deviation(a.value[c], base);
            b.checksum[c] = a.checksum[c];
        }
        // A depth read twice counts as its last line, as the history always took it.
        if (const auto it = seen.constFind(tenths(l.depth)); it != seen.constEnd()) {
            list[*it] = b;
        } else {
            seen.insert(tenths(l.depth), list.size());
            list << b;
        }
    }
    // Depth growing downward: central differences, one-sided at the ends.
    std::stable_sort(list.begin(), list.end(),
                     [](const TubeHistory::BaseDepth &a, const TubeHistory::BaseDepth &b) { return a.depth < b.depth; });
    // Depths 1, 2 and 3 m with deviations 10, 14 and 20 give a gradient of (20 - 10) / 2 = 5 at 2
    // m and (14 - 10) / 1 = 4 at 1 m. A single depth gets 0.
    const qsizetype n = list.size();
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype lo = std::max<qsizetype>(0, i - 1), hi = std::min(n - 1, i + 1);
        const double dz = list[hi].depth - list[lo].depth;
        for (int c = 0; c < 2; ++c)
            list[i].gradient[c] = dz > 0 ? (list[hi].deviation[c] - list[lo].deviation[c]) / dz : 0;
    }
    QHash<int, TubeHistory::BaseDepth> out;
    for (const TubeHistory::BaseDepth &b : list)
        out.insert(tenths(b.depth), b);
    return out;
}

// Fits and takes off the bias and the terms asked for `r` over the stable range.
void correct(const TubeHistory &h, TubeSurveyResult &r)
{
    const TubeSettings &settings = h.settings;
    QList<FitRow> rows[2] = {tubeFitRows(h, r, 0), tubeFitRows(h, r, 1)};
    // Both axes are built from the same depths, so checking one axis for emptiness covers both.
    if (rows[0].isEmpty())
        return;
    // The baseline gets no requested terms, only the bias. A survey with no request stored for its
    // id gets the default request.
    const CorrectionRequest asked = r.baseline ? CorrectionRequest{} : settings.corrections.value(r.id);
    unsigned terms[2] = {asked.terms, asked.terms};
    // With too few stable depths, both axes drop back to the bias alone, and the note explains
    // why.
    if ((asked.terms || asked.automatic) && rows[0].size() < fitDepthsNeeded) {
        r.correctionNote = QStringLiteral("%1 depths in the stable range, %2 needed: bias corrected only")
                               .arg(rows[0].size())
                               .arg(fitDepthsNeeded);
        terms[0] = terms[1] = 0;
    } else if (asked.automatic) {
        // For an automatic request, the three terms are fitted with the bias, and each axis keeps
        // only the ones significantTerms reports.
        const unsigned all = termBit(ErrorTerm::Sensitivity) | termBit(ErrorTerm::Rotation) | termBit(ErrorTerm::Depth);
        for (int c = 0; c < 2; ++c)
            terms[c] = significantTerms(fitAxis(rows[c], all | termBit(ErrorTerm::Bias))) & all;
    }
    r.corrected = true;
    for (int c = 0; c < 2; ++c) {
        r.fit[c] = fitAxis(rows[c], terms[c] | termBit(ErrorTerm::Bias));
        r.correction[c] = r.fit[c].term[int(ErrorTerm::Bias)].coefficient;
        // Records in applied each term after the first that the fit could separate, axis by axis.
        for (int t = 1; t < errorTermCount; ++t)
            if (r.fit[c].term[t].separable)
                r.applied[c] |= termBit(ErrorTerm(t));
    }
    // Every depth in r.depths was found in h.base when it was built, so b is always valid here.
    // Only incremental is corrected; displacement stays as measured.
    for (TubeDepth &d : r.depths) {
        const auto b = h.base.constFind(tenths(d.depth));
        for (int c = 0; c < 2; ++c)
            d.incremental[c] -= r.fit[c].contribution(
                fitRow(c, d.depth, d.displacement[c], b->deviation[0], b->deviation[1], b->gradient[c]));
    }
}

} // namespace

namespace {

// Order: the header's date and time, else the first download; ties by id.
// Indexes into the surveys, which do not change while the history is worked out.
struct Placed
{
    qsizetype at;
    QDateTime when;
    bool notReal;
};

QList<Placed> placedInOrder(const QList<TubeSurvey> &input)
{
    QList<Placed> order;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const TubeSurvey &t = input[i];
        QDateTime when = surveyTime(t.survey);
        const bool notReal = !when.isValid();
        // With no header time, the first download's local wall time is relabelled as UTC to match
        // the header times. notReal stays true so callers can tell the time was filled in.
        if (notReal && t.firstDownloadedUtc.isValid()) {
            // The header's times are the unit's local clock; so is this.
            const QDateTime local = t.firstDownloadedUtc.toLocalTime();
            when = QDateTime(local.date(), local.time(), Qt::UTC);
        }
        order << Placed{i, when, notReal};
    }
    // Surveys with no time at all sort last, then the rest by time, and equal times by id.
    std::stable_sort(order.begin(), order.end(), [&input](const Placed &a, const Placed &b) {
        if (a.when.isValid() != b.when.isValid())
            return a.when.isValid(); // no time at all: last
        if (a.when != b.when)
            return a.when < b.when;
        return input[a.at].id < input[b.at].id;
    });
    return order;
}

// A configured baseline id is taken when it is found, whatever the excluded list says; with
// duplicate ids the last one in order wins. Otherwise the earliest placed survey that is not
// excluded is used, marked as the default. With none, the result is empty.
std::optional<TubeBaseline> baselineIn(const QList<TubeSurvey> &input, const QList<Placed> &order,
                                       const TubeSettings &settings)
{
    std::optional<TubeBaseline> base;
    if (settings.baseline)
        for (const Placed &p : order)
            if (input[p.at].id == *settings.baseline)
                base = TubeBaseline{p.at, false};
    if (!base)
        for (const Placed &p : order)
            if (!settings.excluded.contains(input[p.at].id))
                return TubeBaseline{p.at, true};
    return base;
}

} // namespace

std::optional<TubeBaseline> tubeBaseline(const QList<TubeSurvey> &surveys, const TubeSettings &settings)
{
    return baselineIn(surveys, placedInOrder(surveys), settings);
}

// Returns the indexes the newest results depend on: the baseline plus the newest two surveys not
// excluded, which cover the newest and the previous one for its rate. They come back in ascending
// order with no repeats.
QList<qsizetype> tubeNewestNeeds(const QList<TubeSurvey> &surveys, const TubeSettings &settings)
{
    const QList<Placed> order = placedInOrder(surveys);
    QList<qsizetype> needed;
    if (const auto b = baselineIn(surveys, order, settings))
        needed << b->index;
    int kept = 0;
    for (auto p = order.crbegin(); p != order.crend() && kept < 2; ++p)
        if (!settings.excluded.contains(surveys[p->at].id)) {
            ++kept;
            if (!needed.contains(p->at))
                needed << p->at;
        }
    std::sort(needed.begin(), needed.end());
    return needed;
}

TubeHistory tubeHistory(const QList<TubeSurvey> &input, const TubeSettings &settings)
{
    TubeHistory h;
    h.settings = settings;
    const std::optional<double> k = usableProbeConstant(settings);
    // Values are in millimetres only when a usable probe constant is set.
    h.millimetres = k.has_value();

    const QList<Placed> order = placedInOrder(input);
    std::optional<qsizetype> base;
    if (const auto b = baselineIn(input, order, settings)) {
        base = b->index;
        h.baselineDefault = b->byDefault;
        h.baselineId = input[*base].id;
    }

    auto deviation = [&](double reading, const Survey &s) { return incrementalDeviation(reading, s, k); };
    // With no baseline, h.base stays empty, and the loop below adds every survey without working
    // it out.
    if (base)
        h.base = baseDepths(input[*base].survey, settings.reduction, deviation);

    h.surveys.reserve(order.size());
    // The previous survey kept, by its place in h.surveys: a pointer into
    // the list would dangle once the list grows.
    std::optional<qsizetype> previous;
    for (const Placed &p : order) {
        const TubeSurvey &t = input[p.at];
        TubeSurveyResult r;
        r.id = t.id;
        r.when = p.when;
        r.timeNotReal = p.notReal;
        r.excluded = settings.excluded.contains(r.id);
        r.baseline = base && input[*base].id == r.id;
        // Excluded surveys, and all surveys when there is no baseline, are added without depths
        // and never become previous, so rates skip over them.
        if (r.excluded || !base) {
            h.surveys << r;
            continue;
        }
        const Survey &s = t.survey;
        for (const SurveyLine &l : s.lines) {
            // Missing lines, and depths the baseline does not hold, add no depth.
            const auto b = l.missing() ? h.base.constEnd() : h.base.constFind(tenths(l.depth));
            if (b == h.base.constEnd())
                continue;
            const TubeAxes a = tubeAxes(l, settings.reduction);
            TubeDepth d;
            d.depth = l.depth;
            for (int c = 0; c < 2; ++c) {
                // Both values start equal. correct later changes only incremental.
                d.displacement[c] = d.incremental[c] = deviation(a.value[c], s) - b->deviation[c];
                d.checksum[c] = a.checksum[c];
            }
            r.depths << d;
        }
        std::stable_sort(r.depths.begin(), r.depths.end(),
                         [](const TubeDepth &a, const TubeDepth &b) { return a.depth > b.depth; });
        r.noDepthInCommon = r.depths.isEmpty();

        if (settings.stable)
            correct(h, r);

        // The survey header's north is used first, then the settings' azimuth, and 0 when neither
        // is given.
        r.azimuth = northAzimuth(s);
        if (!r.azimuth)
            r.azimuth = settings.azimuth;
        const double azimuth = r.azimuth.value_or(0);
        double sum[2] = {};
        // The bearing is atan2 of axis 1 over axis 0, turned by the azimuth. With an azimuth of
        // 350 and an angle of 30, 1100 mod 360 gives 20. A zero resultant gets a NaN bearing
        // because it has no direction.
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
        // The depths are deepest first, so a fixed bottom sums from the front. A free bottom sums
        // from the shallowest end downward.
        if (settings.fixedEnd == FixedEnd::Bottom)
            std::for_each(r.depths.begin(), r.depths.end(), accumulate);
        else
            std::for_each(r.depths.rbegin(), r.depths.rend(), accumulate);

        r.largestBearing = std::nan("");
        // The deepest of equal values: rounding in the sums must not move
        // the place of a movement that is the same from there up.
        for (qsizetype i = 0; i < r.depths.size(); ++i) {
            const TubeDepth &d = r.depths[i];
            // The first depth seeds the values. After that, only a clearly larger value replaces
            // them, so among equal values the deepest one keeps the place. With no depths, largest
            // keeps its default.
            if (i == 0 || clearlyMore(d.resultant, r.largest)) {
                r.largest = d.resultant;
                r.largestDepth = d.depth;
                r.largestBearing = d.bearing;
            }
        }

        // The rate is found only against the previous kept survey, and only when both times are
        // valid and different. At each common depth it is the change in cumulative displacement
        // per day: a change of 3 and 4 over 2 days gives 5 / 2 = 2.5.
        if (previous) {
            const TubeSurveyResult &before = h.surveys[*previous];
            if (before.when.isValid() && r.when.isValid() && before.when != r.when) {
                const double days = before.when.msecsTo(r.when) / 86400000.0;
                QHash<int, std::array<double, 2>> then;
                for (const TubeDepth &d : before.depths)
                    then.insert(tenths(d.depth), {d.cumulative[0], d.cumulative[1]});
                for (TubeDepth &d : r.depths) {
                    const auto it = then.constFind(tenths(d.depth));
                    if (it == then.constEnd())
                        continue;
                    d.rate = std::hypot(d.cumulative[0] - (*it)[0], d.cumulative[1] - (*it)[1]) / std::abs(days);
                    if (!r.rate || clearlyMore(*d.rate, *r.rate)) {
                        r.rate = d.rate;
                        r.rateDepth = d.depth;
                    }
                }
            }
        }
        r.state = tubeState(settings, h.millimetres, r.largest, r.largestDepth, r.rate, r.rateDepth);
        // This records the index this survey will have once it is added on the next line.
        previous = h.surveys.size();
        h.surveys << r;
    }
    return h;
}
