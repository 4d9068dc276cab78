/*
 * Diagnoses one survey's error terms against its tube's baseline over the stable range and reports
 * them. diagnoseSurvey checks the preconditions and builds a history of just the baseline and the
 * survey, with no corrections asked. It takes the fit rows per axis, fits all four terms, then
 * refits only the significant ones to get the RMS after; with pairs it adds checksum statistics.
 * diagnosisText and diagnosisJson render the result, and the helpers in the anonymous namespace
 * supply each term's unit and decimals for the text.
 */
#include "tubediagnosis.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Every term the fit can take; used for the full fit of the diagnosis.
const unsigned allTerms = termBit(ErrorTerm::Bias) | termBit(ErrorTerm::Sensitivity) | termBit(ErrorTerm::Rotation)
                          | termBit(ErrorTerm::Depth);

// Bias is in the displacement unit, sensitivity in percent, rotation in degrees and depth in mm
// whether or not K is known. Each unit has a leading space except the degree sign, which sits on
// the number.
QString termUnit(ErrorTerm t, bool millimetres)
{
    switch (t) {
    case ErrorTerm::Bias:
        return millimetres ? QStringLiteral(" mm") : QStringLiteral(" reading units");
    case ErrorTerm::Sensitivity:
        return QStringLiteral(" %");
    case ErrorTerm::Rotation:
        return QStringLiteral("\u00B0");
    case ErrorTerm::Depth:
        return QStringLiteral(" mm");
    }
    return {};
}

// Bias gets 4 decimals in mm and 2 in reading units; the same count is used for both the value and
// its se.
int termDecimals(ErrorTerm t, bool millimetres)
{
    switch (t) {
    case ErrorTerm::Bias:
        return millimetres ? 4 : 2;
    case ErrorTerm::Sensitivity:
    case ErrorTerm::Rotation:
        return 3;
    case ErrorTerm::Depth:
        return 1;
    }
    return 3;
}

QString signedText(double v, int decimals)
{
    QString t = QString::number(v, 'f', decimals);
    if (t.startsWith(u'-') && t.toDouble() == 0)
        t.remove(0, 1);
    return (t.startsWith(u'-') ? QString() : QStringLiteral("+")) + t;
}

// JSON cannot hold NaN or infinity, so those values and missing ones become null.
QJsonValue number(const std::optional<double> &v)
{
    return v && std::isfinite(*v) ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

} // namespace

std::optional<TubeDiagnosis> diagnoseSurvey(const QList<TubeSurvey> &surveys, const TubeSettings &given, qint64 id,
                                            QString *why)
{
    // Without a stable range there are no fit rows to diagnose from.
    if (!given.stable) {
        *why = QStringLiteral("the tube has no stable range (set one with stable=FROM-TO)");
        return std::nullopt;
    }
    // The survey is looked at even when the history leaves it out.
    TubeSettings settings = given;
    // Removing the survey from the excluded set lets an excluded survey be diagnosed. It can also
    // make that survey the oldest kept one, and so the default baseline, which the check below
    // refuses.
    settings.excluded.remove(id);
    const auto base = tubeBaseline(surveys, settings);
    if (!base) {
        *why = QStringLiteral("the tube has no baseline");
        return std::nullopt;
    }
    const TubeSurvey &baseline = surveys[base->index];
    if (baseline.id == id) {
        *why = QStringLiteral("survey %1 is the tube's baseline").arg(id);
        return std::nullopt;
    }
    const TubeSurvey *survey = nullptr;
    // If several surveys share the id, the last one wins; if none has it, the id belongs to
    // another tube.
    for (const TubeSurvey &t : surveys)
        if (t.id == id)
            survey = &t;
    if (!survey) {
        *why = QStringLiteral("survey %1 is not of this tube").arg(id);
        return std::nullopt;
    }
    // The two alone: the baseline fixed, nothing else needed.
    settings.baseline = baseline.id;
    settings.corrections.clear();
    const TubeHistory h = tubeHistory({baseline, *survey}, settings);
    const TubeSurveyResult *r = h.find(id);
    QList<FitRow> rows[2] = {tubeFitRows(h, *r, 0), tubeFitRows(h, *r, 1)};
    // Only A's rows are counted. With fewer than fitDepthsNeeded nothing is fitted, and why
    // reports how many depths there were.
    if (rows[0].size() < fitDepthsNeeded) {
        *why = QStringLiteral("%1 depths of survey %2 in the stable range %3 m, at least %4 needed")
                   .arg(rows[0].size())
                   .arg(id)
                   .arg(tubeSettingText(settings, QLatin1String(tubekey::stable)))
                   .arg(fitDepthsNeeded);
        return std::nullopt;
    }
    TubeDiagnosis d;
    d.survey = id;
    d.baseline = baseline.id;
    d.stable = *settings.stable;
    d.millimetres = h.millimetres;
    d.depths = int(rows[0].size());
    // For each axis, the RMS is taken of the rows as they stand, then with a refit of only the
    // significant terms taken off. rmsAfter therefore shows what correcting those terms alone
    // would leave.
    for (int c = 0; c < 2; ++c) {
        d.fit[c] = fitAxis(rows[c], allTerms);
        d.rmsBefore[c] = rmsOf(rows[c]);
        const unsigned significant = significantTerms(d.fit[c]);
        // The significant terms fitted again on their own and taken off.
        const AxisFit taken = fitAxis(rows[c], significantTerms(d.fit[c]));
        d.rmsAfter[c] = rmsOf(rows[c], &taken);
    }
    d.pairs = settings.reduction == Reduction::Pairs;
    // Checksums exist only with pairs; otherwise d.checksum keeps its defaults and is neither
    // printed nor written.
    if (d.pairs)
        for (int c = 0; c < 2; ++c)
            d.checksum[c] = checksumAxis(checksumPoints(survey->survey, c), checksumPoints(baseline.survey, c));
    return d;
}

// Example: bias +0.01234 in mm gives "+0.0123 mm ± " followed by the se to 4 decimals, or "-" when
// there is no se.
QString fittedTermText(ErrorTerm term, const FittedTerm &f, bool millimetres)
{
    if (!f.value)
        return QStringLiteral("not separable");
    const int dec = termDecimals(term, millimetres);
    return signedText(*f.value, dec) + termUnit(term, millimetres) + QStringLiteral(" \u00B1 ")
           + (f.se ? QString::number(*f.se, 'f', dec) : QStringLiteral("-"));
}

// A header line comes first. Each axis then gets one line per term, with columns padded to 12, 20
// and 14 characters, followed by its RMS line. With pairs, one checksum line per axis follows,
// giving any significant shift and each outlier's depth and value.
QString diagnosisText(const TubeDiagnosis &d)
{
    QString out = QStringLiteral("survey %1 against baseline %2, stable range %3-%4 m (%5 depths), values in %6\n")
                      .arg(d.survey)
                      .arg(d.baseline)
                      .arg(d.stable.from, 0, 'f', 1)
                      .arg(d.stable.to, 0, 'f', 1)
                      .arg(d.depths)
                      .arg(d.millimetres ? QStringLiteral("mm") : QStringLiteral("reading units"));
    for (int c = 0; c < 2; ++c) {
        out += c ? QStringLiteral("B\n") : QStringLiteral("A\n");
        for (int t = 0; t < errorTermCount; ++t) {
            const FittedTerm &f = d.fit[c].term[t];
            const ErrorTerm term = ErrorTerm(t);
            QString line = QStringLiteral("  %1").arg(errorTermName(term).leftJustified(12));
            if (!f.value) {
                line += QStringLiteral("not separable");
            } else {
                const int dec = termDecimals(term, d.millimetres);
                line += (signedText(*f.value, dec) + termUnit(term, d.millimetres)).leftJustified(20);
                line += f.se ? QStringLiteral("se %1").arg(f.se.value(), 0, 'f', dec).leftJustified(14)
                             : QStringLiteral("se -").leftJustified(14);
                line += f.significant ? QStringLiteral("significant") : QStringLiteral("not significant");
            }
            out += line + u'\n';
        }
        // RMS is in the bias unit, so it uses the bias decimals.
        const int dec = d.millimetres ? 4 : 2;
        out += QStringLiteral("  RMS over the stable range: %1 before, %2 after the significant terms\n")
                   .arg(QString::number(d.rmsBefore[c], 'f', dec) + termUnit(ErrorTerm::Bias, d.millimetres),
                        QString::number(d.rmsAfter[c], 'f', dec) + termUnit(ErrorTerm::Bias, d.millimetres));
    }
    if (d.pairs) {
        for (int c = 0; c < 2; ++c) {
            const ChecksumAxis &k = d.checksum[c];
            QStringList depths;
            for (const ChecksumPoint &p : k.outliers)
                depths << QStringLiteral("%1 m (%2)").arg(p.depth, 0, 'f', 1).arg(signedText(p.value, 0));
            out += QStringLiteral("checksum %1: mean %2, sd %3 (baseline %4, sd %5); shift %6 units%7; %8\n")
                       .arg(c ? QStringLiteral("B") : QStringLiteral("A"))
                       .arg(k.mean, 0, 'f', 1)
                       .arg(k.sd, 0, 'f', 1)
                       .arg(k.baselineMean, 0, 'f', 1)
                       .arg(k.baselineSd, 0, 'f', 1)
                       .arg(signedText(k.shift, 1))
                       .arg(k.shiftSignificant ? QStringLiteral(", significant") : QString())
                       .arg(depths.isEmpty() ? QStringLiteral("no outliers")
                                             : QStringLiteral("outliers at ") + depths.join(QStringLiteral(", ")));
        }
    }
    return out;
}

QByteArray diagnosisJson(const TubeDiagnosis &d)
{
    QJsonObject o;
    // QJsonValue stores numbers as doubles, so the ids are written as doubles.
    o.insert(QStringLiteral("survey"), double(d.survey));
    o.insert(QStringLiteral("baseline"), double(d.baseline));
    o.insert(QStringLiteral("stable"), QJsonArray{d.stable.from, d.stable.to});
    o.insert(QStringLiteral("units"), d.millimetres ? QStringLiteral("mm") : QStringLiteral("reading"));
    for (int c = 0; c < 2; ++c) {
        QJsonObject axis;
        for (int t = 0; t < errorTermCount; ++t) {
            const FittedTerm &f = d.fit[c].term[t];
            axis.insert(errorTermName(ErrorTerm(t)),
                        QJsonObject{{QStringLiteral("value"), number(f.value)},
                                    {QStringLiteral("se"), number(f.value ? f.se : std::nullopt)},
                                    {QStringLiteral("significant"), f.significant}});
        }
        axis.insert(QStringLiteral("rms_before"), d.rmsBefore[c]);
        axis.insert(QStringLiteral("rms_after"), d.rmsAfter[c]);
        o.insert(c ? QStringLiteral("B") : QStringLiteral("A"), axis);
    }
    if (d.pairs) {
        QJsonObject checksum;
        for (int c = 0; c < 2; ++c) {
            const ChecksumAxis &k = d.checksum[c];
            QJsonArray outliers;
            // Only the outliers' depths go into the JSON, not their checksum values.
            for (const ChecksumPoint &p : k.outliers)
                outliers.append(p.depth);
            checksum.insert(c ? QStringLiteral("B") : QStringLiteral("A"),
                            QJsonObject{{QStringLiteral("mean"), k.mean},
                                        {QStringLiteral("sd"), k.sd},
                                        {QStringLiteral("baseline_mean"), k.baselineMean},
                                        {QStringLiteral("baseline_sd"), k.baselineSd},
                                        {QStringLiteral("shift"), k.shift},
                                        {QStringLiteral("shift_significant"), k.shiftSignificant},
                                        {QStringLiteral("outliers"), outliers}});
        }
        o.insert(QStringLiteral("checksum"), checksum);
    } else {
        o.insert(QStringLiteral("checksum"), QJsonValue(QJsonValue::Null));
    }
    // Written compact with a trailing newline, so each diagnosis is one line of JSON.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}
