// The Tube window's other views worked out by hand: the casing's own shape
// summed from either end (single and pairs, a line not read), the plan turned
// by the azimuth in every quadrant and its paths through a history, and the
// displacement before and after the corrections over the stable range.

#include "surveymaker.h"

#include "survey/tubeviews.h"

#include <QTest>

#include <cmath>
#include <numbers>

namespace {

using F = BlockHeader::Field;

// A survey of the given depth in half-metre steps whose lines hold S1..S4 as
// listed, the deepest first.
Survey listed(const QByteArray &depth, const QList<std::array<int, 4>> &values, const QByteArray &date = "010524",
              const QByteArray &north = "+000")
{
    int i = 0;
    Survey s = makeSurvey(depth, "0", "2", [&](double) {
        const auto v = values.value(i++);
        return std::array<int, 8>{v[0], v[1], v[2], v[3], 0, 0, 0, 0};
    });
    s.header.fields[size_t(F::date)] = date;
    s.header.fields[size_t(F::time)] = "000000";
    s.header.fields[size_t(F::north)] = north;
    return s;
}

} // namespace

class TestTubeViews : public QObject
{
    Q_OBJECT
private slots:
    void casingShape_data();
    void casingShape();
    void planTurnedByAzimuth_data();
    void planTurnedByAzimuth();
    void planPaths();
    void beforeAndAfterCorrection();
};

// Four lines, 2.0 m to 0.5 m, K 1000 and 500 mm steps: a reading of 2 is
// 1 mm. S1 100, -40, 20, 60 and S2 0, 10, 0, -20 (single), or the same A and
// B read both ways (pairs: S1 110 S3 -90 is A 100):
//   depth  incr A  incr B   from the bottom A, B   from the top A, B
//   2.0      50      0          50,  0               70, -5
//   1.5     -20      5          30,  5               20, -5
//   1.0      10      0          40,  5               40, -10
//   0.5      30    -10          70, -5               30, -10
// Without K the readings themselves; the line at 1.5 m not read: left out,
// the sum goes on (bottom: A 50, 60, 90).
void TestTubeViews::casingShape_data()
{
    QTest::addColumn<bool>("pairs");
    QTest::addColumn<bool>("top");
    QTest::addColumn<bool>("withK");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QList<double>>("depths");
    QTest::addColumn<QList<double>>("a");
    QTest::addColumn<QList<double>>("b");
    const QList<double> all{2.0, 1.5, 1.0, 0.5};
    QTest::newRow("bottom") << false << false << true << false << all << QList<double>{50, 30, 40, 70}
                            << QList<double>{0, 5, 5, -5};
    QTest::newRow("top") << false << true << true << false << all << QList<double>{70, 20, 40, 30}
                         << QList<double>{-5, -5, -10, -10};
    QTest::newRow("pairs") << true << false << true << false << all << QList<double>{50, 30, 40, 70}
                           << QList<double>{0, 5, 5, -5};
    QTest::newRow("reading units") << false << false << false << false << all << QList<double>{100, 60, 80, 140}
                                   << QList<double>{0, 10, 10, -10};
    QTest::newRow("line not read") << false << false << true << true << QList<double>{2.0, 1.0, 0.5}
                                   << QList<double>{50, 60, 90} << QList<double>{0, 0, -10};
}

void TestTubeViews::casingShape()
{
    QFETCH(bool, pairs);
    QFETCH(bool, top);
    QFETCH(bool, withK);
    QFETCH(bool, dropped);
    QFETCH(QList<double>, depths);
    QFETCH(QList<double>, a);
    QFETCH(QList<double>, b);
    Survey s = pairs ? listed("0020", {{110, 0, -90, 0}, {-30, 10, 50, -10}, {30, 0, -10, 0}, {70, -20, -50, 20}})
                     : listed("0020", {{100, 0, 0, 0}, {-40, 10, 0, 0}, {20, 0, 0, 0}, {60, -20, 0, 0}});
    if (dropped)
        for (qsizetype i = 0; i < s.lines.size(); ++i)
            if (std::abs(s.lines[i].depth - 1.5) < 1e-6)
                dropLine(s, int(i));
    TubeSettings settings;
    if (withK)
        settings.probeConstant = 1000;
    settings.reduction = pairs ? Reduction::Pairs : Reduction::Single;
    settings.fixedEnd = top ? FixedEnd::Top : FixedEnd::Bottom;
    const CasingShape shape = casingDeviation(s, settings);
    QCOMPARE(shape.millimetres, withK);
    QCOMPARE(shape.depths.size(), depths.size());
    for (qsizetype i = 0; i < depths.size(); ++i) {
        QCOMPARE(shape.depths[i].depth, depths[i]);
        QCOMPARE(shape.depths[i].cumulative[0], a[i]);
        QCOMPARE(shape.depths[i].cumulative[1], b[i]);
    }
}

// east = A sin(az) + B cos(az), north = A cos(az) - B sin(az): A+ points to
// the azimuth, B+ 90 degrees clockwise from it.
void TestTubeViews::planTurnedByAzimuth_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("azimuth");
    QTest::addColumn<double>("east");
    QTest::addColumn<double>("north");
    QTest::newRow("A+ north") << 10.0 << 0.0 << 0.0 << 0.0 << 10.0;
    QTest::newRow("B+ east when A+ is north") << 0.0 << 10.0 << 0.0 << 10.0 << 0.0;
    QTest::newRow("A+ east") << 10.0 << 0.0 << 90.0 << 10.0 << 0.0;
    QTest::newRow("B+ south when A+ is east") << 0.0 << 10.0 << 90.0 << 0.0 << -10.0;
    QTest::newRow("A+ at 30") << 10.0 << 0.0 << 30.0 << 5.0 << 10 * std::sqrt(3.0) / 2;
    QTest::newRow("A+ south") << 3.0 << 4.0 << 180.0 << -4.0 << -3.0;
    QTest::newRow("A+ west") << 3.0 << -4.0 << 270.0 << -3.0 << -4.0;
}

void TestTubeViews::planTurnedByAzimuth()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, azimuth);
    QFETCH(double, east);
    QFETCH(double, north);
    const PlanPoint p = planPoint(a, b, azimuth);
    QVERIFY2(std::abs(p.east - east) < 1e-9, qPrintable(QString::number(p.east)));
    QVERIFY2(std::abs(p.north - north) < 1e-9, qPrintable(QString::number(p.north)));
    // The plan points where the history's bearing says.
    const double bearing = std::fmod(azimuth + std::atan2(b, a) * 180 / std::numbers::pi + 720, 360);
    QVERIFY(std::abs(std::fmod(std::atan2(p.east, p.north) * 180 / std::numbers::pi + 360, 360) - bearing) < 1e-9);
}

// One line at 0.5 m, reading units. Baseline still; then A 10 (header north
// +090: east 10), A 10 B 10 (north blank, the tube's azimuth 90: east 10,
// south 10), one excluded; at 1.0 m nothing was read.
void TestTubeViews::planPaths()
{
    const QList<TubeSurvey> surveys{{1, listed("0005", {{0, 0, 0, 0}}), {}},
                                    {2, listed("0005", {{10, 0, 0, 0}}, "020524", "+090"), {}},
                                    {3, listed("0005", {{50, 50, 0, 0}}, "030524", "+090"), {}},
                                    {4, listed("0005", {{10, 10, 0, 0}}, "040524", "    "), {}}};
    TubeSettings settings;
    settings.azimuth = 90;
    settings.excluded = {3};
    const QList<PlanPath> paths = tubePlan(tubeHistory(surveys, settings), {0.5, 1.0});
    QCOMPARE(paths.size(), 2);
    QCOMPARE(paths[0].depth, 0.5);
    QCOMPARE(paths[0].steps.size(), 3);
    const QList<qint64> ids{1, 2, 4};
    const QList<PlanPoint> at{{0, 0}, {10, 0}, {10, -10}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(paths[0].steps[i].id, ids[i]);
        QVERIFY(std::abs(paths[0].steps[i].at.east - at[i].east) < 1e-9);
        QVERIFY(std::abs(paths[0].steps[i].at.north - at[i].north) < 1e-9);
    }
    QCOMPARE(paths[0].steps[1].when, QDateTime(QDate(2024, 5, 2), QTime(0, 0), Qt::UTC));
    QVERIFY(paths[1].steps.isEmpty());
}

// Baseline 0 everywhere; survey S1 5, 5, 25, 5 and S2 -2, -4, 0, 0, stable
// 1.5-2.0 m: bias A 5, B -3. Before: A 5, 5 and B -2, -4; after: A 0, 0 and
// B 1, -1 (2.0 m, 1.5 m). Outside the range nothing is listed; without a
// range nothing at all.
void TestTubeViews::beforeAndAfterCorrection()
{
    const Survey base = listed("0020", {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    const Survey s = listed("0020", {{5, -2, 0, 0}, {5, -4, 0, 0}, {25, 0, 0, 0}, {5, 0, 0, 0}}, "020524");
    TubeSettings settings;
    QString why;
    QVERIFY(applyTubeSetting(settings, QStringLiteral("stable"), QStringLiteral("1.5-2.0"), &why));
    const TubeHistory h = tubeHistory({{1, base, {}}, {2, s, {}}}, settings);
    const QList<CorrectionDepth> p = correctionProfile(h, h.surveys[1]);
    QCOMPARE(p.size(), 2);
    QCOMPARE(p[0].depth, 2.0);
    QCOMPARE(p[1].depth, 1.5);
    const double before[2][2] = {{5, -2}, {5, -4}}, after[2][2] = {{0, 1}, {0, -1}};
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 2; ++c) {
            QCOMPARE(p[i].before[c], before[i][c]);
            QCOMPARE(p[i].after[c], after[i][c]);
        }
    const TubeHistory raw = tubeHistory({{1, base, {}}, {2, s, {}}}, {});
    QVERIFY(correctionProfile(raw, raw.surveys[1]).isEmpty());
}

QTEST_APPLESS_MAIN(TestTubeViews)
#include "tst_tubeviews.moc"
