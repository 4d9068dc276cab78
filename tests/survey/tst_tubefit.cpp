// The error model fitted by hand: each term alone, all four together, terms
// that cannot be told apart, significance against noise; the checksum shift
// and outlier; the corrections asked through a tube's history and the
// diagnosis of a survey.

#include "surveymaker.h"

#include "survey/tube.h"
#include "survey/tubecheck.h"
#include "survey/tubechecksum.h"
#include "survey/tubediagnosis.h"
#include "survey/tubefit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

using F = BlockHeader::Field;

// Ten depths 0.5..5.0 m with columns that are not in line: a grows evenly,
// b as a square, g alternates.
double aAt(int i) { return 0.4 * i - 1; }
double bAt(int i) { return 0.05 * i * i - 0.3; }
double gAt(int i) { return i % 2 ? 0.7 : -0.4 + 0.01 * i; }
// A small pattern of noise of mean zero, in no line with the columns.
double noiseAt(int i)
{
    static const double n[] = {0.0003, -0.0002, 0.0004, -0.0001, -0.0003, 0.0002, -0.0004, 0.0001, 0.0, 0.0};
    return n[i];
}

const double rotationDegrees = 1.0;
const double sinRotation = std::sin(rotationDegrees * std::numbers::pi / 180);

// Rows of axis A: d = bias + s/100 a + sin(r) b + depth/1000 g (+ noise).
QList<FitRow> rowsA(double bias, double sensitivity, double rotation, double depth, bool noise = false)
{
    QList<FitRow> rows;
    for (int i = 0; i < 10; ++i) {
        const double d = bias + sensitivity / 100 * aAt(i) + rotation * bAt(i) + depth / 1000 * gAt(i)
                         + (noise ? noiseAt(i) : 0);
        rows << fitRow(0, 0.5 * (i + 1), d, aAt(i), bAt(i), gAt(i));
    }
    return rows;
}

const unsigned all = termBit(ErrorTerm::Bias) | termBit(ErrorTerm::Sensitivity) | termBit(ErrorTerm::Rotation)
                     | termBit(ErrorTerm::Depth);

// A survey of readings given line by line (deepest first), K 1000 and half
// a metre steps: a reading of 2 is 1 mm.
Survey listed(const QList<std::array<int, 4>> &values, const QByteArray &date)
{
    int i = 0;
    Survey s = makeSurvey("0050", "0", "2", [&](double) {
        const auto v = values.value(i++);
        return std::array<int, 8>{v[0], v[1], v[2], v[3], 0, 0, 0, 0};
    });
    s.header.fields[size_t(F::date)] = date;
    s.header.fields[size_t(F::time)] = "000000";
    s.header.fields[size_t(F::north)] = "+000";
    return s;
}

} // namespace

class TestTubeFit : public QObject
{
    Q_OBJECT
private slots:
    void columns();
    void eachTermAlone_data();
    void eachTermAlone();
    void allFourTogether();
    void significanceAgainstNoise();
    void notSeparable();
    void checksumShiftAndOutlier();
    void checkReadBothWays();
    void correctionsInTheHistory();
    void diagnosis();
};

// The columns of each axis: B's rotation column is -a.
void TestTubeFit::columns()
{
    const FitRow a = fitRow(0, 1.5, 0.25, 2, 3, 4);
    const FitRow b = fitRow(1, 1.5, 0.25, 2, 3, 4);
    QCOMPARE(a.x[0], 1.0);
    QCOMPARE(a.x[1], 2.0);
    QCOMPARE(a.x[2], 3.0);
    QCOMPARE(a.x[3], 4.0);
    QCOMPARE(b.x[1], 3.0);
    QCOMPARE(b.x[2], -2.0);
    QCOMPARE(b.x[3], 4.0);
}

// Exact data: each term comes back as put in, the others at 0, each with
// the bias fitted beside it.
void TestTubeFit::eachTermAlone_data()
{
    QTest::addColumn<int>("term");
    QTest::addColumn<double>("value");
    QTest::newRow("bias 0.5 mm") << int(ErrorTerm::Bias) << 0.5;
    QTest::newRow("sensitivity 1 %") << int(ErrorTerm::Sensitivity) << 1.0;
    QTest::newRow("rotation 1 degree") << int(ErrorTerm::Rotation) << 1.0;
    QTest::newRow("depth 50 mm") << int(ErrorTerm::Depth) << 50.0;
    QTest::newRow("depth -20 mm") << int(ErrorTerm::Depth) << -20.0;
}

void TestTubeFit::eachTermAlone()
{
    QFETCH(int, term);
    QFETCH(double, value);
    const ErrorTerm t = ErrorTerm(term);
    const QList<FitRow> rows =
        rowsA(t == ErrorTerm::Bias ? value : 0, t == ErrorTerm::Sensitivity ? value : 0,
              t == ErrorTerm::Rotation ? std::sin(value * std::numbers::pi / 180) : 0, t == ErrorTerm::Depth ? value : 0);
    // Alone with bias, and among all four.
    for (unsigned asked : {termBit(ErrorTerm::Bias) | termBit(t), all}) {
        const AxisFit fit = fitAxis(rows, asked);
        QCOMPARE(fit.depths, 10);
        for (int k = 0; k < errorTermCount; ++k) {
            const FittedTerm &f = fit.term[k];
            QCOMPARE(f.asked, bool(asked & termBit(ErrorTerm(k))));
            if (!f.asked)
                continue;
            QVERIFY(f.separable);
            const double expected = k == term ? value : 0;
            QVERIFY2(std::abs(*f.value - expected) < 1e-9,
                     qPrintable(QStringLiteral("%1: %2").arg(errorTermName(ErrorTerm(k))).arg(*f.value)));
            QVERIFY(*f.se < 1e-9);
        }
        // Taken off, nothing is left.
        QVERIFY(rmsOf(rows, &fit) < 1e-12);
    }
    QVERIFY(rmsOf(rows) > 0.004);
}

// bias 0.3 mm, sensitivity 2 %, rotation 1 degree, depth 50 mm on A and on B
// (B's rotation column is -a).
void TestTubeFit::allFourTogether()
{
    const QList<FitRow> a = rowsA(0.3, 2, sinRotation, 50);
    QList<FitRow> b;
    for (int i = 0; i < 10; ++i) {
        const double d = -0.1 + 0.02 * bAt(i) - sinRotation * aAt(i) + 0.05 * gAt(i);
        b << fitRow(1, 0.5 * (i + 1), d, aAt(i), bAt(i), gAt(i));
    }
    const double expected[2][4] = {{0.3, 2, 1, 50}, {-0.1, 2, 1, 50}};
    for (int axis = 0; axis < 2; ++axis) {
        const AxisFit fit = fitAxis(axis ? b : a, all);
        for (int k = 0; k < errorTermCount; ++k)
            QVERIFY2(std::abs(*fit.term[k].value - expected[axis][k]) < 1e-9,
                     qPrintable(QStringLiteral("axis %1 %2: %3").arg(axis).arg(errorTermName(ErrorTerm(k)))
                                    .arg(*fit.term[k].value)));
    }
}

// With noise of 3 ten-thousandths of a mm: a real 1 % is significant, a term not
// put in is not, and its standard error is that of the least squares:
// sqrt(RSS / (n - p) x (X'X)^-1).
void TestTubeFit::significanceAgainstNoise()
{
    const AxisFit fit = fitAxis(rowsA(0, 1, 0, 0, true), all);
    QVERIFY(fit.term[int(ErrorTerm::Sensitivity)].significant);
    QVERIFY(std::abs(*fit.term[int(ErrorTerm::Sensitivity)].value - 1) < 0.05);
    for (ErrorTerm t : {ErrorTerm::Bias, ErrorTerm::Rotation, ErrorTerm::Depth}) {
        const FittedTerm &f = fit.term[int(t)];
        QVERIFY2(!f.significant, qPrintable(errorTermName(t)));
        QVERIFY(*f.se > 0);
        QVERIFY(std::abs(*f.value) <= 3 * *f.se);
    }
    QCOMPARE(significantTerms(fit), termBit(ErrorTerm::Sensitivity));
    // Bias alone over n depths: the mean, with se = sd / sqrt(n).
    QList<FitRow> rows;
    for (double d : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0})
        rows << fitRow(0, d, d, 0, 0, 0);
    const AxisFit mean = fitAxis(rows, termBit(ErrorTerm::Bias));
    QCOMPARE(*mean.term[0].value, 4.5);
    QVERIFY(std::abs(*mean.term[0].se - std::sqrt(6.0 / 8)) < 1e-12); // sd^2 = 42/7 = 6
    QVERIFY(mean.term[0].significant);
}

// A term that cannot be told apart: a straight casing has no gradient
// (depth), a column in line with another (b = 2a) has no rotation of its
// own; a constant deviation is bias. No value, no significance; the others
// are still fitted.
void TestTubeFit::notSeparable()
{
    QList<FitRow> straight, inLine, constant, nearly;
    for (int i = 0; i < 10; ++i) {
        const double d = 0.2 + 0.01 * aAt(i);
        straight << fitRow(0, i, d, aAt(i), bAt(i), 0.0);
        inLine << fitRow(0, i, d, aAt(i), 2 * aAt(i), gAt(i));
        constant << fitRow(0, i, 0.2 + 0.01 * 3, 3, bAt(i), gAt(i));
        // In line to one part in ten million: a condition number above 1e6.
        nearly << fitRow(0, i, d, aAt(i), 2 * aAt(i) + 1e-7 * gAt(i), gAt(i));
    }
    const struct
    {
        QList<FitRow> rows;
        ErrorTerm lost;
    } cases[] = {{straight, ErrorTerm::Depth},
                 {inLine, ErrorTerm::Rotation},
                 {constant, ErrorTerm::Sensitivity},
                 {nearly, ErrorTerm::Rotation}};
    for (const auto &c : cases) {
        const AxisFit fit = fitAxis(c.rows, all);
        const FittedTerm &lost = fit.term[int(c.lost)];
        QVERIFY(lost.asked);
        QVERIFY2(!lost.separable && !lost.value && !lost.se && !lost.significant, qPrintable(errorTermName(c.lost)));
        QVERIFY(fit.term[int(ErrorTerm::Bias)].value);
        if (c.lost != ErrorTerm::Sensitivity)
            QVERIFY(std::abs(*fit.term[int(ErrorTerm::Sensitivity)].value - 1) < 1e-6);
    }
}

// Baseline checksums 0, ±1 about 0; the survey's 80 higher, with one
// reading error of +97 more at 2.5 m.
void TestTubeFit::checksumShiftAndOutlier()
{
    QList<ChecksumPoint> base, survey;
    const double wobble[] = {1, -1, 0, 1, -1, 0, 1, -1, 0, 0};
    for (int i = 0; i < 10; ++i) {
        const double depth = 5.0 - 0.5 * i;
        base << ChecksumPoint{depth, wobble[i]};
        survey << ChecksumPoint{depth, 80 + wobble[(i + 3) % 10] + (depth == 2.5 ? 97 : 0)};
    }
    const ChecksumAxis c = checksumAxis(survey, base);
    QCOMPARE(c.count, 10);
    QCOMPARE(c.baselineMean, 0.0);
    // Survey mean (800 + 97) / 10 = 89.7; shift 89.7.
    QVERIFY(std::abs(c.mean - 89.7) < 1e-9);
    QVERIFY(std::abs(c.shift - 89.7) < 1e-9);
    QVERIFY(c.shiftSignificant);
    // Median 80, MAD 1 -> robust sd 1.4826 x 1 below the floor of 2: outliers beyond 10.
    QCOMPARE(c.median, 80.0);
    QCOMPARE(c.robustSd, 2.0);
    QCOMPARE(c.outliers.size(), 1);
    QCOMPARE(c.outliers[0].depth, 2.5);
    QCOMPARE(c.outliers[0].value, 177.0);
    // The same checksums as the baseline's: no shift, no outlier.
    const ChecksumAxis same = checksumAxis(base, base);
    QCOMPARE(same.shift, 0.0);
    QVERIFY(!same.shiftSignificant);
    QVERIFY(same.outliers.isEmpty());
}

// A survey read both ways, 10 m in half metres (B leaning a little more
// with depth, its checksum 0 as the baseline's): at 6.0 m the tube bent on
// A (S1 +500 and S3 -500: the checksum stays), at 3.0 m S1 alone read 60
// too much (its checksum 60 off the others); A's checksum moved from 0 to
// 40 since the baseline. Mean (19 x 40 + 100) / 20 = 43, sd sqrt(180):
// a shift of 43 against 3 x 3.0 is significant.
void TestTubeFit::checkReadBothWays()
{
    const Survey base = makeSurvey("0100", "0", "2", [](double depth) {
        const int b = -300 + int(depth * 4);
        return std::array<int, 8>{1000, b, -1000, -b, 0, 0, 0, 0};
    });
    const Survey s = makeSurvey("0100", "0", "2", [](double depth) {
        const int b = -300 + int(depth * 4);
        std::array<int, 8> v{1020, b, -980, -b, 0, 0, 0, 0};
        if (std::abs(depth - 6.0) < 0.01) {
            v[0] += 500;
            v[2] -= 500;
        }
        if (std::abs(depth - 3.0) < 0.01)
            v[0] += 60;
        return v;
    });
    const QList<QualityFlag> flags = checkSurvey(s);
    QCOMPARE(faultCount(flags), 2); // S1 and S3 at 6.0 m
    const TubeCheck check = tubeCheck(s, flags, &base);
    QStringList texts;
    for (const QualityFlag &f : check.flags)
        texts << f.text;
    QCOMPARE(texts, (QStringList{QStringLiteral("checksum shift A +43.0 units since the baseline"),
                                 QStringLiteral("reading error at 3.0 m (checksum A +100)")}));
    QCOMPARE(check.notes, QStringList{QStringLiteral("local deformation at 6.0 m")});
    QVERIFY(tubeCheckVerdict(s, check).endsWith(QStringLiteral("; local deformation at 6.0 m")));
    // Without a baseline: no shift, the rest the same.
    QCOMPARE(tubeCheck(s, flags, nullptr).flags.size(), 1);
}

// Through the history: a curved casing (baseline), a survey read 1 % too
// high; with the stable range over all of it, correct=...:sensitivity takes
// the 1 % off and the survey stands still; auto picks it too; with fewer
// than 8 depths only the bias is taken off, and the history says so.
void TestTubeFit::correctionsInTheHistory()
{
    QList<std::array<int, 4>> base, survey;
    for (int i = 0; i < 10; ++i) {
        const int a = int(std::lround(2000 * std::sin(i / 3.0) + 40 * i * i));
        const int b = int(std::lround(-1500 * std::cos(i / 2.5) + 300));
        base << std::array<int, 4>{a, b, 0, 0};
        survey << std::array<int, 4>{int(std::lround(a * 1.01)), int(std::lround(b * 1.01)), 0, 0};
    }
    const QList<TubeSurvey> surveys{{1, listed(base, "010524"), {}}, {2, listed(survey, "020524"), {}}};
    TubeSettings settings;
    settings.probeConstant = 100000; // a reading is 0.005 mm: the readings' rounding stays small
    settings.stable = DepthRange{0.5, 5.0};
    const TubeHistory plain = tubeHistory(surveys, settings);
    QVERIFY(plain.surveys[1].corrected);
    QCOMPARE(plain.surveys[1].applied[0], 0u);

    for (const char *terms : {"sensitivity", "auto"}) {
        QString why;
        settings.corrections[2] = *parseCorrection(QLatin1String(terms), &why);
        const TubeHistory h = tubeHistory(surveys, settings);
        const TubeSurveyResult &r = h.surveys[1];
        for (int c = 0; c < 2; ++c) {
            QCOMPARE(r.applied[c], termBit(ErrorTerm::Sensitivity));
            QVERIFY2(std::abs(*r.fit[c].term[int(ErrorTerm::Sensitivity)].value - 1) < 0.02, terms);
        }
        // What is left is the rounding of the readings.
        QVERIFY2(r.largest * 10 < plain.surveys[1].largest,
                 qPrintable(QStringLiteral("%1 %2").arg(r.largest).arg(plain.surveys[1].largest)));
        // The displacement as measured is what it was.
        for (int i = 0; i < r.depths.size(); ++i)
            QCOMPARE(r.depths[i].displacement[0], plain.surveys[1].depths[i].displacement[0]);
        QVERIFY2(tubeCorrectionText(r).startsWith(QStringLiteral("sensitivity A ")), qPrintable(tubeCorrectionText(r)));
        QVERIFY(tubeHistoryTable(h).contains(QStringLiteral("; sensitivity A ")));
    }
    // The baseline is never corrected beside its bias.
    QCOMPARE(tubeHistory(surveys, settings).surveys[0].applied[0], 0u);

    settings.stable = DepthRange{0.5, 3.0}; // 6 depths
    const TubeHistory few = tubeHistory(surveys, settings);
    QCOMPARE(few.surveys[1].applied[0], 0u);
    QCOMPARE(few.surveys[1].correctionNote, QStringLiteral("6 depths in the stable range, 8 needed: bias corrected only"));
}

// The diagnosis of the same survey: sensitivity about 1 % and significant
// on both axes, the RMS falling once it is taken off; no checksums
// without pairs; the reasons it cannot be made.
void TestTubeFit::diagnosis()
{
    QList<std::array<int, 4>> base, survey;
    for (int i = 0; i < 10; ++i) {
        const int a = int(std::lround(2000 * std::sin(i / 3.0) + 40 * i * i));
        const int b = int(std::lround(-1500 * std::cos(i / 2.5) + 300));
        base << std::array<int, 4>{a, b, -a + 3, -b - 2};
        const int a1 = int(std::lround(a * 1.01)), b1 = int(std::lround(b * 1.01));
        survey << std::array<int, 4>{a1, b1, -a1 + 83, -b1 - 2};
    }
    const QList<TubeSurvey> surveys{{1, listed(base, "010524"), {}}, {2, listed(survey, "020524"), {}}};
    TubeSettings settings;
    settings.probeConstant = 1000;
    QString why;
    QVERIFY(!diagnoseSurvey(surveys, settings, 2, &why));
    QVERIFY(why.contains(QStringLiteral("no stable range")));
    settings.stable = DepthRange{0.5, 5.0};
    QVERIFY(!diagnoseSurvey(surveys, settings, 1, &why));
    QCOMPARE(why, QStringLiteral("survey 1 is the tube's baseline"));
    settings.stable = DepthRange{0.5, 2.0};
    QVERIFY(!diagnoseSurvey(surveys, settings, 2, &why));
    QVERIFY(why.startsWith(QStringLiteral("4 depths of survey 2 in the stable range")));
    settings.stable = DepthRange{0.5, 5.0};
    settings.excluded = {2}; // looked at all the same
    auto d = diagnoseSurvey(surveys, settings, 2, &why);
    QVERIFY2(d, qPrintable(why));
    QCOMPARE(d->depths, 10);
    for (int c = 0; c < 2; ++c) {
        QVERIFY(d->fit[c].term[int(ErrorTerm::Sensitivity)].significant);
        QVERIFY2(std::abs(*d->fit[c].term[int(ErrorTerm::Sensitivity)].value - 1) < 0.1, qPrintable(diagnosisText(*d)));
        QVERIFY(d->rmsAfter[c] * 5 < d->rmsBefore[c]);
    }
    QVERIFY(!d->pairs);
    QJsonObject o = QJsonDocument::fromJson(diagnosisJson(*d)).object();
    QCOMPARE(QStringList(o.keys()), (QStringList{"A", "B", "baseline", "checksum", "stable", "survey", "units"}));
    QVERIFY(o.value(QStringLiteral("checksum")).isNull());
    QCOMPARE(o.value(QStringLiteral("units")).toString(), QStringLiteral("mm"));
    const QJsonObject a = o.value(QStringLiteral("A")).toObject();
    QCOMPARE(QStringList(a.keys()),
             (QStringList{"bias", "depth", "rms_after", "rms_before", "rotation", "sensitivity"}));
    QCOMPARE(QStringList(a.value(QStringLiteral("sensitivity")).toObject().keys()),
             (QStringList{"se", "significant", "value"}));

    // With pairs: the checksum S1 + S3 moved by 80 at every depth.
    settings.reduction = Reduction::Pairs;
    d = diagnoseSurvey(surveys, settings, 2, &why);
    QVERIFY2(d, qPrintable(why));
    QVERIFY(d->pairs);
    QCOMPARE(d->checksum[0].shift, 80.0);
    QVERIFY(d->checksum[0].shiftSignificant);
    QCOMPARE(d->checksum[1].shift, 0.0);
    o = QJsonDocument::fromJson(diagnosisJson(*d)).object();
    const QJsonObject ca = o.value(QStringLiteral("checksum")).toObject().value(QStringLiteral("A")).toObject();
    QCOMPARE(QStringList(ca.keys()), (QStringList{"baseline_mean", "baseline_sd", "mean", "outliers", "sd", "shift",
                                                  "shift_significant"}));
    QCOMPARE(ca.value(QStringLiteral("shift")).toDouble(), 80.0);
    QVERIFY(diagnosisText(*d).contains(QStringLiteral("checksum A: mean 83.0")));
}

QTEST_GUILESS_MAIN(TestTubeFit)
#include "tst_tubefit.moc"
