// The history as text: the table, the CSV file, the settings lines and the
// values' texts.
#include "tube.h"
#include "csv.h"
#include "headertext.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

using F = BlockHeader::Field;

// The table rows print this key back as key/10 metres, so depths that share a key share a CSV row.
int tenths(double depth) { return depthKey(depth); }

// Levels in the settings lines appear in the same text they are stored in.
QString decimalText(double v) { return settingNumberText(v); }


// A number with `decimals` decimals, never "-0.000".
QByteArray fixed(double v, int decimals)
{
    QByteArray t = QByteArray::number(v, 'f', decimals);
    // Drops the sign when every digit is zero. Example: −0.0004 with 3 decimals gives "-0.000",
    // whose six characters include four zeros (6 − 2), so it becomes "0.000". With 0 decimals,
    // "-0" has one zero out of two characters.
    if (t.startsWith('-') && t.count('0') == t.size() - (decimals ? 2 : 1))
        t.remove(0, 1);
    return t;
}

} // namespace

QString tubeCorrectionText(const TubeSurveyResult &r)
{
    QStringList parts;
    const QString unit[errorTermCount] = {QString(), QStringLiteral(" %"), QStringLiteral("\u00B0"),
                                          QStringLiteral(" mm")};
    // Bias is skipped here because the table and the CSV show it as the bias correction. A term is
    // listed when either axis applied it, and each axis appears only where it was applied and has
    // a value. Example: "rotation A 0.35°, B -0.12°". Depth gets one decimal and the others two.
    for (int t = 1; t < errorTermCount; ++t) {
        if (!((r.applied[0] | r.applied[1]) & termBit(ErrorTerm(t))))
            continue;
        QStringList axes;
        for (int c = 0; c < 2; ++c) {
            const FittedTerm &f = r.fit[c].term[t];
            if (r.applied[c] & termBit(ErrorTerm(t)) && f.value)
                axes << QStringLiteral("%1 %2%3").arg(c ? QStringLiteral("B") : QStringLiteral("A"))
                            .arg(QString::fromLatin1(fixed(*f.value, t == int(ErrorTerm::Depth) ? 1 : 2)), unit[t]);
        }
        parts << errorTermName(ErrorTerm(t)) + u' ' + axes.join(QStringLiteral(", "));
    }
    if (!r.correctionNote.isEmpty())
        parts << r.correctionNote;
    return parts.join(QStringLiteral("; "));
}

QString tubeValueText(double value, bool millimetres)
{
    // One decimal, followed by the unit or "reading units".
    return QString::number(value, 'f', 1) + (millimetres ? QStringLiteral(" mm") : QStringLiteral(" reading units"));
}

QString tubeRateText(double value, bool millimetres)
{
    return QString::number(value, 'f', 2)
        + (millimetres ? QStringLiteral(" mm/day") : QStringLiteral(" reading units/day"));
}

QString bearingText(double bearing)
{
    // A NaN bearing is shown as "-".
    return std::isnan(bearing) ? QStringLiteral("-") : QString::number(bearing, 'f', 1) + QChar(0x00B0);
}

QString tubeWhenText(const TubeSurveyResult &r)
{
    // An invalid moment is shown as "no date". A time that is not real is marked "(downloaded)".
    if (!r.when.isValid())
        return QStringLiteral("no date");
    return momentText(r.when) + (r.timeNotReal ? QStringLiteral(" (downloaded)") : QString());
}

QString tubeHistoryTable(const TubeHistory &h)
{
    // rightJustified does not truncate by default, so a text longer than its width pushes the
    // later columns to the right. The header widths (6, 25, 16, 7, 9, 17, 7) match the row cells.
    auto cell = [](const QString &t, int width) { return t.rightJustified(width); };
    const QString u = h.millimetres ? QStringLiteral("mm") : QStringLiteral("units");
    const QString ru = h.millimetres ? QStringLiteral("mm/day") : QStringLiteral("units/day");
    QString out = cell(QStringLiteral("id"), 6) + QStringLiteral("  ") + QStringLiteral("date").leftJustified(25)
        + cell(QStringLiteral("largest ") + u, 16) + cell(QStringLiteral("at m"), 7) + cell(QStringLiteral("bearing"), 9)
        + cell(QStringLiteral("rate ") + ru, 17) + cell(QStringLiteral("at m"), 7) + QStringLiteral("  state\n");
    for (const TubeSurveyResult &r : h.surveys) {
        out += cell(QString::number(r.id), 6) + QStringLiteral("  ") + tubeWhenText(r).leftJustified(25);
        // Excluded surveys and surveys with no depth in common with the baseline stop after the
        // date and give only the reason.
        if (r.excluded) {
            out += QStringLiteral("excluded\n");
            continue;
        }
        if (r.noDepthInCommon) {
            out += QStringLiteral("no depth in common with the baseline\n");
            continue;
        }
        // The largest value has 2 decimals in mm and 1 in reading units. The rate has 3 decimals,
        // and both the rate and its depth show "-" when there is no rate. A bias correction of
        // 0.0004 and −0.0003 prints as "0.000" on both axes because fixed drops the sign, so it is
        // left out.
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
            + (tubeCorrectionText(r).isEmpty() ? QString()
                                                              : QStringLiteral("; ") + tubeCorrectionText(r))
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
    // QSet and QHash have no set order, so the ids are sorted to keep the lines the same from run
    // to run.
    QList<qint64> excluded(s.excluded.begin(), s.excluded.end());
    std::sort(excluded.begin(), excluded.end());
    QStringList ids;
    for (qint64 id : excluded)
        ids << QString::number(id);
    lines << QStringLiteral("excluded: %1").arg(ids.isEmpty() ? QStringLiteral("none") : ids.join(QStringLiteral(", ")));
    // Only when some survey has terms corrected: the lines stay as they were otherwise.
    QList<qint64> corrected = s.corrections.keys();
    std::sort(corrected.begin(), corrected.end());
    QStringList asked;
    for (qint64 id : corrected)
        asked << QStringLiteral("%1 (%2)").arg(id).arg(correctionText(s.corrections.value(id)));
    // The line is added only when some survey has terms corrected.
    if (!asked.isEmpty())
        lines << QStringLiteral("corrected: %1").arg(asked.join(QStringLiteral(", ")));
    return lines;
}

// Writes "# key,value" lines, one line per shown survey, a column head, and then one row per
// depth. `any` is used only for the client, site and tube texts.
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
    // The cell is left empty when there is no baseline.
    csv += "# baseline," + (h.baselineId ? QByteArray::number(*h.baselineId) : QByteArray()) + "\r\n";
    // Every plain-text setting is written in tubeValueKeys order, with an empty cell when it is
    // unset.
    for (const QString &key : tubeValueKeys())
        csv += "# " + key.toUtf8() + ',' + field(tubeSettingText(h.settings, key)) + "\r\n";

    // Excluded surveys get no survey line and no columns.
    QList<const TubeSurveyResult *> shown;
    for (const TubeSurveyResult &r : h.surveys)
        if (!r.excluded)
            shown << &r;
    for (const TubeSurveyResult *r : shown) {
        csv += "# survey " + QByteArray::number(r->id) + ',' + field(tubeWhenText(*r));
        if (r->corrected)
            csv += ",correction A " + fixed(r->correction[0], 4) + " B " + fixed(r->correction[1], 4);
        if (const QString more = tubeCorrectionText(*r); !more.isEmpty())
            csv += ',' + csvTextCell(more);
        csv += "\r\n";
    }
    QByteArray head = "depth_m";
    for (const TubeSurveyResult *r : shown)
        head += ",A " + QByteArray::number(r->id) + ",B " + QByteArray::number(r->id);
    csv += head + "\r\n";

    // Collects the union of depth keys across all shown surveys. If two depths of one survey share
    // a key, insert keeps the later one.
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
    // Rows run in descending key order, deepest first.
    std::sort(depths.begin(), depths.end(), std::greater<int>());
    // Values have 3 decimals in mm and 1 in reading units.
    const int decimals = h.millimetres ? 3 : 1;
    for (int t : depths) {
        QByteArray line = QByteArray::number(t / 10.0, 'f', 1);
        for (const auto &m : at) {
            // A survey with no reading at a depth gets two empty cells, so its columns stay under
            // their "A id,B id" heads.
            const TubeDepth *d = m.value(t);
            line += ',' + (d ? fixed(d->cumulative[0], decimals) : QByteArray());
            line += ',' + (d ? fixed(d->cumulative[1], decimals) : QByteArray());
        }
        csv += line + "\r\n";
    }
    return csv;
}
