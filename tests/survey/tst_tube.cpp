// A tube over time, on small surveys worked out by hand: incremental and
// cumulative displacement from either end, the bearing in all four
// quadrants, the bias-shift correction, the pairs reduction, the rate across
// a month and every state; the order of surveys and exclusion.

#include "surveymaker.h"

#include "survey/tube.h"

#include <QTest>

#include <cmath>

namespace {

using F = BlockHeader::Field;

// A survey of the given depth ("0020") in half-metre steps whose lines hold
// S1..S4 as listed, the deepest first; date DDMMYY and time hhmmss.
Survey listed(const QByteArray &depth, const QList<std::array<int, 4>> &values, const QByteArray &date = "010524",
              const QByteArray &time = "000000", const QByteArray &north = "+000")
{
    int i = 0;
    Survey s = makeSurvey(depth, "0", "2", [&](double) {
        const auto v = values.value(i++);
        return std::array<int, 8>{v[0], v[1], v[2], v[3], 0, 0, 0, 0};
    });
    s.header.fields[size_t(F::date)] = date;
    s.header.fields[size_t(F::time)] = time;
    s.header.fields[size_t(F::north)] = north;
    return s;
}

// One line at 0.5 m holding S1 and S2.
Survey oneLine(int s1, int s2, const QByteArray &date = "010524", const QByteArray &time = "000000",
               const QByteArray &north = "+000")
{
    return listed("0005", {{s1, s2, 0, 0}}, date, time, north);
}

const TubeDepth &at(const TubeSurveyResult &r, double depth)
{
    for (const TubeDepth &d : r.depths)
        if (std::abs(d.depth - depth) < 1e-6)
            return d;
    qFatal("no depth %f", depth);
}

// Where the history of just the surveys tubeNewestNeeds() picks (at most
// three) tells its newest survey apart from the whole history's; empty
// when the two agree.
QString newestDiffers(const QList<TubeSurvey> &surveys, const TubeSettings &settings)
{
    const TubeHistory whole = tubeHistory(surveys, settings);
    QList<TubeSurvey> few;
    for (qsizetype i : tubeNewestNeeds(surveys, settings))
        few << surveys[i];
    if (few.size() > 3)
        return QStringLiteral("%1 surveys picked").arg(few.size());
    const TubeHistory part = tubeHistory(few, settings);
    const TubeSurveyResult *a = whole.newest(), *b = part.newest();
    if (!a || !b)
        return a || b ? QStringLiteral("a newest survey on one side only") : QString();
    auto text = [](const TubeHistory &h, const TubeSurveyResult &r) {
        return QStringLiteral("id %1 base %2 largest %3 at %4 rate %5 at %6 state %7")
            .arg(r.id)
            .arg(h.baselineId.value_or(-1))
            .arg(r.largest, 0, 'g', 12)
            .arg(r.largestDepth)
            .arg(r.rate ? QString::number(*r.rate, 'g', 12) : QStringLiteral("-"))
            .arg(r.rateDepth)
            .arg(r.state.text);
    };
    return text(whole, *a) == text(part, *b) ? QString() : text(whole, *a) + QStringLiteral(" / ") + text(part, *b);
}

} // namespace

class TestTube : public QObject
{
    Q_OBJECT
private slots:
    void cumulativeFromEitherEnd_data();
    void cumulativeFromEitherEnd();
    void bearing_data();
    void bearing();
    void biasCorrection();
    void pairs();
    void rateAndStates_data();
    void rateAndStates();
    void orderBaselineAndExclusion();
    void rateAcrossExcluded_data();
    void rateAcrossExcluded();
    void turningMovement();
    void probeConstantOutOfRange();
    void settingsRoundTrip_data();
    void settingsRoundTrip();
    void levelsConflict();
    void settingsText_data();
    void settingsText();
    void csvTable();
};

// Baseline S1 100 and S2 -50 at every depth, one line deeper (2.5 m) than
// the survey, so depths match by depth and not by line. K 1000 and 500 mm
// steps: a reading of 2 is 1 mm.
//   depth  dS1  dS2  incr A  incr B
//   2.0      0    0     0      0
//   1.5     20    0    10      0
//   1.0     40  -30    20    -15
//   0.5      0   10     0      5
// From the bottom: A 0, 10, 30, 30; B 0, 0, -15, -10.
// From the top:    A 30, 30, 20, 0; B -10, -10, -10, 5 (2.0 m to 0.5 m).
void TestTube::cumulativeFromEitherEnd_data()
{
    QTest::addColumn<bool>("top");
    QTest::addColumn<QList<double>>("a");
    QTest::addColumn<QList<double>>("b");
    QTest::newRow("bottom") << false << QList<double>{0, 10, 30, 30} << QList<double>{0, 0, -15, -10};
    QTest::newRow("top") << true << QList<double>{30, 30, 20, 0} << QList<double>{-10, -10, -10, 5};
}

void TestTube::cumulativeFromEitherEnd()
{
    QFETCH(bool, top);
    QFETCH(QList<double>, a);
    QFETCH(QList<double>, b);
    const Survey base = listed("0025", {{100, -50, 0, 0}, {100, -50, 0, 0}, {100, -50, 0, 0}, {100, -50, 0, 0},
                                        {100, -50, 0, 0}});
    const Survey s = listed("0020", {{100, -50, 0, 0}, {120, -50, 0, 0}, {140, -80, 0, 0}, {100, -40, 0, 0}},
                            "020524");
    TubeSettings settings;
    settings.probeConstant = 1000;
    settings.baseline = 1;
    settings.fixedEnd = top ? FixedEnd::Top : FixedEnd::Bottom;
    const TubeHistory h = tubeHistory({{2, s, {}}, {1, base, {}}}, settings);
    QVERIFY(h.millimetres);
    QCOMPARE(h.unit(), QStringLiteral("mm"));
    QCOMPARE(h.surveys.size(), 2);
    QCOMPARE(h.surveys[0].id, 1);
    QVERIFY(h.surveys[0].baseline);
    const TubeSurveyResult &r = h.surveys[1];
    QCOMPARE(r.depths.size(), 4);
    const QList<double> incA{0, 10, 20, 0}, incB{0, 0, -15, 5};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(r.depths[i].depth, 2.0 - 0.5 * i);
        QCOMPARE(r.depths[i].incremental[0], incA[i]);
        QCOMPARE(r.depths[i].incremental[1], incB[i]);
        QCOMPARE(r.depths[i].cumulative[0], a[i]);
        QCOMPARE(r.depths[i].cumulative[1], b[i]);
        QCOMPARE(r.depths[i].resultant, std::hypot(a[i], b[i]));
    }
    // Bottom: largest sqrt(30^2 + 15^2) at 1.0 m; top: sqrt(30^2 + 10^2) at
    // 2.0 m (the deeper of two).
    QCOMPARE(r.largest, top ? std::sqrt(1000.0) : std::sqrt(1125.0));
    QCOMPARE(r.largestDepth, top ? 2.0 : 1.0);
    // The baseline against itself is still.
    for (const TubeDepth &d : h.surveys[0].depths)
        QCOMPARE(d.resultant, 0.0);
    QVERIFY(std::isnan(h.surveys[0].largestBearing));
}

// Bearing = A+ azimuth + atan2(B, A), B+ 90 degrees clockwise from A+.
void TestTube::bearing_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QByteArray>("north");
    QTest::addColumn<double>("setting"); // -1: none
    QTest::addColumn<double>("expected");
    QTest::newRow("A+ B+") << 10 << 10 << QByteArray("+000") << -1.0 << 45.0;
    QTest::newRow("A- B+") << -10 << 10 << QByteArray("+000") << -1.0 << 135.0;
    QTest::newRow("A- B-") << -10 << -10 << QByteArray("+000") << -1.0 << 225.0;
    QTest::newRow("A+ B-") << 10 << -10 << QByteArray("+000") << -1.0 << 315.0;
    QTest::newRow("A+ north 45") << 10 << 0 << QByteArray("+045") << -1.0 << 45.0;
    QTest::newRow("B- north 45") << 0 << -10 << QByteArray("+045") << -1.0 << 315.0;
    QTest::newRow("A- north 270 wraps") << -10 << 0 << QByteArray("+270") << -1.0 << 90.0;
    QTest::newRow("blank north, setting 30") << 0 << 10 << QByteArray("    ") << 30.0 << 120.0;
    QTest::newRow("north wins over setting") << 0 << 10 << QByteArray("+045") << 30.0 << 135.0;
    QTest::newRow("north not a number, setting") << 10 << 0 << QByteArray("NORD") << 200.0 << 200.0;
}

void TestTube::bearing()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QByteArray, north);
    QFETCH(double, setting);
    QFETCH(double, expected);
    TubeSettings settings;
    if (setting >= 0)
        settings.azimuth = setting;
    const TubeHistory h = tubeHistory({{1, oneLine(0, 0), {}}, {2, oneLine(a, b, "020524", "000000", north), {}}},
                                      settings);
    QVERIFY(!h.millimetres);
    QCOMPARE(h.surveys[1].largestBearing, expected);
    QCOMPARE(at(h.surveys[1], 0.5).bearing, expected);
}

// No K: reading units. Incremental A 5, 5, 25, 5 and B -2, -4, 0, 0 (2.0 m
// down to 0.5 m); stable 1.5-2.0 m: means A 5, B -3 taken off, giving A 0,
// 0, 20, 0 and B 1, -1, 3, 3; from the bottom A 0, 0, 20, 20 and B 1, 0, 3, 6.
void TestTube::biasCorrection()
{
    const Survey base = listed("0020", {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    const Survey s = listed("0020", {{5, -2, 0, 0}, {5, -4, 0, 0}, {25, 0, 0, 0}, {5, 0, 0, 0}}, "020524");
    TubeSettings settings;
    QString why;
    QVERIFY(applyTubeSetting(settings, QStringLiteral("stable"), QStringLiteral("1.5-2.0"), &why));
    const TubeHistory h = tubeHistory({{1, base, {}}, {2, s, {}}}, settings);
    const TubeSurveyResult &r = h.surveys[1];
    QVERIFY(r.corrected);
    QCOMPARE(r.correction[0], 5.0);
    QCOMPARE(r.correction[1], -3.0);
    const QList<double> a{0, 0, 20, 20}, b{1, 0, 3, 6};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(r.depths[i].cumulative[0], a[i]);
        QCOMPARE(r.depths[i].cumulative[1], b[i]);
    }
    // The stable zone is vertical once corrected: no cumulative A there.
    QCOMPARE(at(r, 2.0).cumulative[0], 0.0);
    QCOMPARE(at(r, 1.5).cumulative[0], 0.0);
    // Without the range nothing is corrected.
    const TubeHistory raw = tubeHistory({{1, base, {}}, {2, s, {}}}, {});
    QVERIFY(!raw.surveys[1].corrected);
    QCOMPARE(at(raw.surveys[1], 1.5).cumulative[0], 10.0);
    // A range the survey does not reach corrects nothing.
    QVERIFY(applyTubeSetting(settings, QStringLiteral("stable"), QStringLiteral("80-90"), &why));
    QVERIFY(!tubeHistory({{1, base, {}}, {2, s, {}}}, settings).surveys[1].corrected);
}

// Pairs: A = (S1 - S3) / 2, B = (S2 - S4) / 2; checksums S1 + S3, S2 + S4.
// Baseline S1 100 S3 -100 (A 100, sum 0), S2 30 S4 -30 (B 30, sum 0);
// survey S1 120 S3 -80 (A 100, sum 40), S2 51 S4 -30 (B 40.5, sum 21).
void TestTube::pairs()
{
    const Survey base = listed("0005", {{100, 30, -100, -30}});
    const Survey s = listed("0005", {{120, 51, -80, -30}}, "020524");
    TubeSettings settings;
    settings.reduction = Reduction::Pairs;
    const TubeHistory h = tubeHistory({{1, base, {}}, {2, s, {}}}, settings);
    const TubeDepth &d = at(h.surveys[1], 0.5);
    QCOMPARE(d.incremental[0], 0.0);
    QCOMPARE(d.incremental[1], 10.5);
    QCOMPARE(d.checksum[0].value(), 40.0);
    QCOMPARE(d.checksum[1].value(), 21.0);
    QCOMPARE(at(h.surveys[0], 0.5).checksum[0].value(), 0.0);
    // Single: A and B are S1 and S2, no checksums.
    const TubeHistory singleHistory = tubeHistory({{1, base, {}}, {2, s, {}}}, {});
    const TubeDepth &single = at(singleHistory.surveys[1], 0.5);
    QCOMPARE(single.incremental[0], 20.0);
    QCOMPARE(single.incremental[1], 21.0);
    QVERIFY(!single.checksum[0]);
}

// K 1000, 500 mm steps: a reading of 2 is 1 mm. Baseline 01/05/24 00:00
// still; 01/06/24 12:00 (31.5 days on) A 30 B 40 mm, R 50, rate 50 / 31.5
// = 1.587 mm/day; 02/06/24 00:00 (half a day on) A 36 B 48, R 60, rate 10 /
// 0.5 = 20 mm/day.
void TestTube::rateAndStates_data()
{
    QTest::addColumn<QString>("levels");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<int>("worst");
    QTest::newRow("none") << QString() << QStringList{"normal", "normal", "normal"} << int(TubeState::Normal);
    QTest::newRow("alert and alarm")
        << QStringLiteral("alert=45 alarm=55")
        << QStringList{"normal", "ALERT: 50.0 mm at 0.5 m (alert level 45.0 mm)",
                       "ALARM: 60.0 mm at 0.5 m (alarm level 55.0 mm)"}
        << int(TubeState::Alarm);
    QTest::newRow("rate alarm") << QStringLiteral("alert=100 alarm=100 rate-alarm=15")
                                << QStringList{"normal", "normal",
                                               "ALARM: 20.00 mm/day at 0.5 m (rate alarm level 15.00 mm/day)"}
                                << int(TubeState::Alarm);
    QTest::newRow("rate alert") << QStringLiteral("rate-alert=1.5")
                                << QStringList{"normal", "ALERT: 1.59 mm/day at 0.5 m (rate alert level 1.50 mm/day)",
                                               "ALERT: 20.00 mm/day at 0.5 m (rate alert level 1.50 mm/day)"}
                                << int(TubeState::Alert);
    QTest::newRow("alarm reached exactly") << QStringLiteral("alarm=60")
                                           << QStringList{"normal", "normal",
                                                          "ALARM: 60.0 mm at 0.5 m (alarm level 60.0 mm)"}
                                           << int(TubeState::Alarm);
}

void TestTube::rateAndStates()
{
    QFETCH(QString, levels);
    QFETCH(QStringList, states);
    QFETCH(int, worst);
    TubeSettings settings;
    settings.probeConstant = 1000;
    for (const QString &kv : levels.split(u' ', Qt::SkipEmptyParts)) {
        QString why;
        QVERIFY2(applyTubeSetting(settings, kv.section(u'=', 0, 0), kv.section(u'=', 1), &why), qPrintable(why));
    }
    const TubeHistory h = tubeHistory({{3, oneLine(72, 96, "020624", "000000"), {}},
                                       {1, oneLine(0, 0, "010524", "000000"), {}},
                                       {2, oneLine(60, 80, "010624", "120000"), {}}},
                                      settings);
    QCOMPARE(h.surveys.size(), 3);
    QCOMPARE(h.surveys[0].id, 1);
    QCOMPARE(h.surveys[2].id, 3);
    QVERIFY(!h.surveys[0].rate);
    QCOMPARE(h.surveys[1].largest, 50.0);
    QVERIFY(std::abs(*h.surveys[1].rate - 50 / 31.5) < 1e-9);
    QCOMPARE(*h.surveys[2].rate, 20.0);
    QCOMPARE(h.surveys[2].rateDepth, 0.5);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(h.surveys[i].state.text, states[i]);
    QCOMPARE(int(h.newest()->state.level), worst);
}

// Surveys go by header date and time, ties by id; a header date that is not
// real places the survey by its first download and marks it. With no
// baseline set the oldest survey not excluded is the baseline; surveys at
// the same time have no rate.
void TestTube::orderBaselineAndExclusion()
{
    Survey noDate = oneLine(40, 0, "DDMMYY", "hhmmss");
    const QDateTime downloaded(QDate(2024, 5, 3), QTime(9, 0), Qt::UTC);
    const QList<TubeSurvey> surveys{{5, oneLine(10, 0, "040524"), {}},
                                    {4, noDate, downloaded},
                                    {9, oneLine(20, 0, "010524"), {}},
                                    {7, oneLine(30, 0, "010524"), {}}};
    TubeHistory h = tubeHistory(surveys, {});
    QList<qint64> ids;
    for (const TubeSurveyResult &r : h.surveys)
        ids << r.id;
    QCOMPARE(ids, (QList<qint64>{7, 9, 4, 5}));
    QVERIFY(h.surveys[2].timeNotReal);
    QVERIFY(tubeWhenText(h.surveys[2]).endsWith(QStringLiteral("(downloaded)")));
    QVERIFY(h.baselineDefault);
    QCOMPARE(h.baselineId.value(), 7);
    QCOMPARE(at(h.surveys[1], 0.5).cumulative[0], -10.0);
    QVERIFY(!h.surveys[1].rate); // same date and time as the baseline

    TubeSettings settings;
    settings.excluded = {7};
    h = tubeHistory(surveys, settings);
    QVERIFY(h.surveys[0].excluded);
    QVERIFY(h.surveys[0].depths.isEmpty());
    QCOMPARE(h.baselineId.value(), 9);
    QCOMPARE(h.newest()->id, 5);
    QCOMPARE(at(*h.newest(), 0.5).cumulative[0], -10.0);

    // A baseline as set wins over the oldest; one that is not there does not count.
    settings.baseline = 5;
    QCOMPARE(tubeHistory(surveys, settings).baselineId.value(), 5);
    settings.baseline = 99;
    QCOMPARE(tubeHistory(surveys, settings).baselineId.value(), 9);

    // The newest survey's result from the three surveys it needs, whichever
    // the baseline and whatever is left out.
    for (const std::optional<qint64> baseline : {std::optional<qint64>(), std::optional<qint64>(5), std::optional<qint64>(4)})
        for (const QSet<qint64> &excluded : {QSet<qint64>{}, QSet<qint64>{7}, QSet<qint64>{5}, QSet<qint64>{4, 9}}) {
            settings.baseline = baseline;
            settings.excluded = excluded;
            const QString d = newestDiffers(surveys, settings);
            QVERIFY2(d.isEmpty(), qPrintable(d));
        }
}

// K 1000, 500 mm steps: a reading of 2 is 1 mm; one line at 0.5 m. Weekly:
//   survey  date      A    B   (mm, cumulative = incremental)
//   1       01/05/24  0    0
//   2       08/05/24  10   0
//   3       15/05/24  20   0
//   4       22/05/24  20   20
//   5       29/05/24  0    20
// The rate is taken against the previous survey that is not excluded.
void TestTube::rateAcrossExcluded_data()
{
    QTest::addColumn<QSet<qint64>>("excluded");
    QTest::addColumn<QList<double>>("rates"); // per survey 1..5; -1: none, -2: excluded
    const double week = 7;
    // None left out: 10/7, 10/7, 20/7, 20/7.
    QTest::newRow("none") << QSet<qint64>{} << QList<double>{-1, 10 / week, 10 / week, 20 / week, 20 / week};
    // The first left out: survey 2 is the baseline; 3 moved (10, 0) from it.
    QTest::newRow("first") << QSet<qint64>{1} << QList<double>{-2, -1, 10 / week, 20 / week, 20 / week};
    // A middle one: survey 4 against survey 2, (10, 0) to (20, 20) in 14 days:
    // sqrt(10^2 + 20^2) / 14 = 1.597 mm/day.
    QTest::newRow("middle") << QSet<qint64>{3}
                            << QList<double>{-1, 10 / week, -2, std::sqrt(500.0) / 14, 20 / week};
    // Two in a row: survey 5 against survey 2, (10, 0) to (0, 20) in 21 days.
    QTest::newRow("two in a row") << QSet<qint64>{3, 4}
                                  << QList<double>{-1, 10 / week, -2, -2, std::sqrt(500.0) / 21};
    QTest::newRow("last") << QSet<qint64>{5} << QList<double>{-1, 10 / week, 10 / week, 20 / week, -2};
}

void TestTube::rateAcrossExcluded()
{
    QFETCH(QSet<qint64>, excluded);
    QFETCH(QList<double>, rates);
    TubeSettings settings;
    settings.probeConstant = 1000;
    settings.excluded = excluded;
    settings.rateAlert = 2;
    const QList<TubeSurvey> surveys{{1, oneLine(0, 0, "010524"), {}},
                                    {2, oneLine(20, 0, "080524"), {}},
                                    {3, oneLine(40, 0, "150524"), {}},
                                    {4, oneLine(40, 40, "220524"), {}},
                                    {5, oneLine(0, 40, "290524"), {}}};
    const TubeHistory h = tubeHistory(surveys, settings);
    QCOMPARE(h.surveys.size(), 5);
    const QString d = newestDiffers(surveys, settings);
    QVERIFY2(d.isEmpty(), qPrintable(d));
    for (int i = 0; i < 5; ++i) {
        const TubeSurveyResult &r = h.surveys[i];
        QCOMPARE(r.id, i + 1);
        QCOMPARE(r.excluded, rates[i] == -2);
        if (rates[i] < 0) {
            QVERIFY2(!r.rate, qPrintable(QString::number(r.id)));
            continue;
        }
        QVERIFY2(r.rate, qPrintable(QString::number(r.id)));
        QVERIFY2(std::abs(*r.rate - rates[i]) < 1e-9, qPrintable(QStringLiteral("%1: %2").arg(r.id).arg(*r.rate)));
        QCOMPARE(r.rateDepth, 0.5);
        QCOMPARE(int(r.state.level), int(rates[i] >= 2 ? TubeState::Alert : TubeState::Normal));
    }
}

// A point that turns from (10, 0) to (0, 10) mm in 7 days keeps its
// resultant of 10 mm but moved sqrt(200) = 14.14 mm: 2.02 mm/day, past a
// 1 mm/day alarm.
void TestTube::turningMovement()
{
    TubeSettings settings;
    settings.probeConstant = 1000;
    settings.rateAlarm = 1;
    const TubeHistory h = tubeHistory({{1, oneLine(0, 0, "010524"), {}},
                                       {2, oneLine(20, 0, "020524"), {}},
                                       {3, oneLine(0, 20, "090524"), {}}},
                                      settings);
    const TubeSurveyResult &r = h.surveys[2];
    QCOMPARE(r.largest, 10.0);
    QVERIFY(std::abs(*r.rate - std::sqrt(200.0) / 7) < 1e-12);
    QCOMPARE(QString::number(*r.rate, 'f', 2), QStringLiteral("2.02"));
    QCOMPARE(r.state.text, QStringLiteral("ALARM: 2.02 mm/day at 0.5 m (rate alarm level 1.00 mm/day)"));
    // Never negative: a point coming back moves too.
    const TubeHistory back = tubeHistory({{1, oneLine(0, 0, "010524"), {}},
                                          {2, oneLine(40, 0, "020524"), {}},
                                          {3, oneLine(20, 0, "030524"), {}}},
                                         settings);
    QCOMPARE(*back.surveys[2].rate, 10.0);
}

// A K no probe can have (a server row of 5e-323) never gives millimetres:
// the values stay in reading units, as without K.
void TestTube::probeConstantOutOfRange()
{
    const QList<TubeSurvey> surveys{{1, oneLine(0, 0, "010524"), {}}, {2, oneLine(20, 0, "020524"), {}}};
    for (double k : {5e-323, 0.0, 99.0, 1e7, -25000.0, double(NAN), double(INFINITY)}) {
        TubeSettings settings;
        settings.probeConstant = k;
        settings.alarm = 1;
        const TubeHistory h = tubeHistory(surveys, settings);
        QVERIFY2(!h.millimetres, qPrintable(QString::number(k)));
        QCOMPARE(h.surveys[1].largest, 20.0);
        QVERIFY(std::isfinite(*h.surveys[1].rate));
    }
    QString why;
    TubeSettings s;
    for (const char *text : {"0.00000000000000000001", "99", "1000001", "5e-323"})
        QVERIFY2(!applyTubeSetting(s, QStringLiteral("k"), QLatin1String(text), &why), text);
    QVERIFY(why.startsWith(QStringLiteral("k must be a number from 100 to 1000000")));
    for (const char *text : {"100", "1000000", "25000"})
        QVERIFY2(applyTubeSetting(s, QStringLiteral("k"), QLatin1String(text), &why), text);
}

// Every value the settings take is stored as a text that reads back as the
// same value: never an exponent, which the reader refuses.
void TestTube::settingsRoundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::newRow("k 100000") << "k" << "100000" << "100000";
    QTest::newRow("k 200000") << "k" << "200000" << "200000";
    QTest::newRow("k 1000000") << "k" << "1000000" << "1000000";
    QTest::newRow("k fraction") << "k" << "25000.125" << "25000.125";
    QTest::newRow("alert 100000") << "alert" << "100000" << "100000";
    QTest::newRow("alert 0.0000001") << "alert" << "0.0000001" << "0.0000001";
    QTest::newRow("alarm 123456789012") << "alarm" << "123456789012" << "123456789012";
    QTest::newRow("alarm 0.1") << "alarm" << "0.1" << "0.1";
    QTest::newRow("rate-alert 0.3") << "rate-alert" << "0.3" << "0.3";
    QTest::newRow("rate-alarm 1e-12 written out") << "rate-alarm" << "0.000000000001" << "0.000000000001";
    QTest::newRow("rate-alarm trailing zeros") << "rate-alarm" << "2.50000" << "2.5";
    QTest::newRow("azimuth 359.99") << "azimuth" << "359.99" << "359.99";
    QTest::newRow("azimuth 0.0001") << "azimuth" << "0.0001" << "0.0001";
    QTest::newRow("stable 0-100000") << "stable" << "0-100000" << "0.0-100000.0";
    QTest::newRow("stable small") << "stable" << "0.0000001-0.5" << "0.0000001-0.5";
    QTest::newRow("stable 1234567.25") << "stable" << "12.5-1234567.25" << "12.5-1234567.25";
}

void TestTube::settingsRoundTrip()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    TubeSettings s;
    QString why;
    QVERIFY2(applyTubeSetting(s, key, value, &why), qPrintable(why));
    QCOMPARE(tubeSettingText(s, key), stored);
    TubeSettings again;
    QVERIFY2(applyTubeSetting(again, key, stored, &why), qPrintable(why));
    QCOMPARE(again, s);
}

// An alert level above its alarm level is a contradiction the settings name.
void TestTube::levelsConflict()
{
    TubeSettings s;
    s.alert = 20;
    s.alarm = 12;
    QCOMPARE(tubeSettingsConflict(s),
             QStringLiteral("the alert level 20 is above the alarm level 12: alert must not be above alarm"));
    s.alarm = 20;
    QVERIFY(tubeSettingsConflict(s).isEmpty());
    s.rateAlert = 0.5;
    s.rateAlarm = 0.25;
    QVERIFY(tubeSettingsConflict(s).startsWith(QStringLiteral("the rate alert level 0.5 is above")));
    s.rateAlarm.reset();
    QVERIFY(tubeSettingsConflict(s).isEmpty());
}

void TestTube::settingsText_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("stored");
    QTest::newRow("k") << "k" << "25000" << true << "25000";
    QTest::newRow("k decimal") << "k" << " 1234.5 " << true << "1234.5";
    QTest::newRow("k comma") << "k" << "1234,5" << false << "";
    QTest::newRow("k zero") << "k" << "0" << false << "";
    QTest::newRow("k nan") << "k" << "nan" << false << "";
    QTest::newRow("reduction pairs") << "reduction" << "pairs" << true << "pairs";
    QTest::newRow("reduction bad") << "reduction" << "both" << false << "single";
    QTest::newRow("fixed-end top") << "fixed-end" << "top" << true << "top";
    QTest::newRow("fixed-end bad") << "fixed-end" << "middle" << false << "bottom";
    QTest::newRow("azimuth") << "azimuth" << "45" << true << "45";
    QTest::newRow("azimuth 360") << "azimuth" << "360" << true << "0";
    QTest::newRow("azimuth too big") << "azimuth" << "361" << false << "";
    QTest::newRow("stable") << "stable" << "45-50" << true << "45.0-50.0";
    QTest::newRow("stable blanks") << "stable" << " 45.5 - 50 " << true << "45.5-50.0";
    QTest::newRow("stable reversed") << "stable" << "50-45" << false << "";
    QTest::newRow("stable one number") << "stable" << "45" << false << "";
    QTest::newRow("alert") << "alert" << "10" << true << "10";
    QTest::newRow("alarm negative") << "alarm" << "-5" << false << "";
    QTest::newRow("rate-alert") << "rate-alert" << "0.5" << true << "0.5";
    QTest::newRow("rate-alarm letters") << "rate-alarm" << "fast" << false << "";
    QTest::newRow("unknown key") << "colour" << "red" << false << "";
}

void TestTube::settingsText()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, ok);
    QFETCH(QString, stored);
    TubeSettings s;
    QString why;
    QCOMPARE(applyTubeSetting(s, key, value, &why), ok);
    QCOMPARE(why.isEmpty(), ok);
    QCOMPARE(tubeSettingText(s, key), stored);
    if (ok) {
        // What is stored reads back the same; an empty value clears it.
        TubeSettings again;
        QVERIFY(applyTubeSetting(again, key, stored, &why));
        QCOMPARE(again, s);
        QVERIFY(applyTubeSetting(again, key, QString(), &why));
        QCOMPARE(again, TubeSettings{});
    } else {
        QCOMPARE(s, TubeSettings{});
    }
}

void TestTube::csvTable()
{
    TubeSettings settings;
    settings.probeConstant = 1000;
    const Survey base = oneLine(0, 0, "010524");
    const TubeHistory h = tubeHistory({{1, base, {}}, {2, oneLine(60, -80, "010624"), {}}}, settings);
    const QByteArray csv = tubeHistoryCsv(h, base);
    QVERIFY(csv.startsWith("# client,ACME SP \r\n# site,NORTHDAM\r\n# tube,I-07\r\n# unit,mm\r\n# baseline,1\r\n"));
    QVERIFY(csv.contains("# k,1000\r\n"));
    QVERIFY(csv.contains("\r\ndepth_m,A 1,B 1,A 2,B 2\r\n0.5,0.000,0.000,30.000,-40.000\r\n"));
    QVERIFY(csv.endsWith("0.5,0.000,0.000,30.000,-40.000\r\n"));
    const QString table = tubeHistoryTable(h);
    QCOMPARE(table.count(u'\n'), 3);
    QVERIFY(table.contains(QStringLiteral("50.00")));
    QVERIFY(table.contains(QStringLiteral("(baseline)")));
}

QTEST_GUILESS_MAIN(TestTube)
#include "tst_tube.moc"
