// A survey against its baseline: a case worked out by hand, matching by
// depth, jumps, and no depth in common.

#include "surveymaker.h"

#include "survey/compare.h"

#include <QTest>

#include <algorithm>

namespace {

// A survey whose lines hold the given S1 and S2, the deepest first.
Survey listed(const QByteArray &depth, const QByteArray &step, const QList<std::pair<int, int>> &values)
{
    // The callback is called once per line, the deepest first, and i picks that line's pair;
    // QList::value gives {0, 0} once i runs past the list.
    int i = 0;
    Survey s = makeSurvey(depth, step, "2", [&](double) {
        const auto [a, b] = values.value(i++);
        // S3 and S4 are S1 and S2 with the sign turned, and the last four words stay zero.
        return std::array<int, 8>{a, b, -a, -b, 0, 0, 0, 0};
    });
    return s;
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data fills the rows of the slot
// of the same name.
class TestCompare : public QObject
{
    Q_OBJECT
private slots:
    void handComputed();
    void table();
    void jumps_data();
    void jumps();
    void noDepthInCommon();
    void badProbeConstant();
};

// Baseline 3.0, 2.0, 1.0 m; the survey one line deeper (4.0 m), so line
// positions differ by one, and 2.0 m skipped in neither. Changes S1 +10, +30,
// -10; summed from 3.0 m up: 10, 40, 30. S2 0, +10, -5: 0, 10, 5. K 20000 and
// 1 m steps: 1 unit is 1000 / 20000 = 0.05 mm.
void TestCompare::handComputed()
{
    const Survey base = listed("0030", "1", {{100, -50}, {200, 0}, {300, 50}});
    // The first pair, at 4.0 m, has no baseline line at its depth, so it drops out and three rows
    // remain.
    Survey now = listed("0040", "1", {{999, 7}, {110, -50}, {230, 10}, {290, 45}});
    const Comparison c = compareSurveys(now, base, 20000.0);
    QCOMPARE(c.rows.size(), 3);
    const double depths[] = {3.0, 2.0, 1.0};
    const int change1[] = {10, 30, -10}, cum1[] = {10, 40, 30};
    const int change2[] = {0, 10, -5}, cum2[] = {0, 10, 5};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(c.rows[i].depth, depths[i]);
        QCOMPARE(c.rows[i].change[0], change1[i]);
        QCOMPARE(c.rows[i].cumulative[0], cum1[i]);
        QCOMPARE(c.rows[i].change[1], change2[i]);
        QCOMPARE(c.rows[i].cumulative[1], cum2[i]);
    }
    QCOMPARE(c.rows[0].value[0], 110);
    QCOMPARE(c.rows[0].base[0], 100);
    // Step "1" is one metre, so stepMm is 1000.
    QCOMPARE(c.stepMm, 1000.0);
    // Cumulative S1 at 2.0 m is 40 units, and 40 × 0.05 = 2.0 mm.
    QCOMPARE(c.millimetres(c.rows[1].cumulative[0]), 2.0);
    // The S2 change at 1.0 m is 45 - 50 = -5 units, and -5 × 0.05 = -0.25 mm.
    QCOMPARE(c.millimetres(c.rows[2].change[1]), -0.25);

    // Half-metre steps halve the millimetres; a line missing in the survey
    // drops that depth and the sum runs over the others.
    Survey half = listed("0015", "0", {{110, 0}, {230, 0}, {290, 0}});
    const Survey halfBase = listed("0015", "0", {{100, 0}, {200, 0}, {300, 0}});
    // Index 1 is the 1.0 m line of 1.5, 1.0 and 0.5 m, so only 1.5 and 0.5 m are compared.
    dropLine(half, 1);
    const Comparison h = compareSurveys(half, halfBase, 20000.0);
    QCOMPARE(h.rows.size(), 2);
    QCOMPARE(h.rows[0].depth, 1.5);
    QCOMPARE(h.rows[1].depth, 0.5);
    // At 0.5 m the sum is +10 from 1.5 m and -10 here, so 0.
    QCOMPARE(h.rows[1].cumulative[0], 0);
    // With 500 mm steps 1 unit is 500 / 20000 = 0.025 mm, so 10 units are 0.25 mm.
    QCOMPARE(h.millimetres(10), 0.25);
}

void TestCompare::table()
{
    const Survey base = listed("0030", "1", {{100, -50}, {200, 0}, {300, 50}});
    const Survey now = listed("0040", "1", {{999, 7}, {110, -50}, {230, 10}, {290, 45}});
    // Without K the table has a header and one row per depth, in reading units only; positive
    // numbers carry a "+" and zero none.
    const QStringList units = comparisonTable(compareSurveys(now, base)).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(units.size(), 4);
    QCOMPARE(units[0].simplified(), QStringLiteral("depth S1 S1 base dS1 cum S1 S2 S2 base dS2 cum S2 jump"));
    QCOMPARE(units[1].simplified(), QStringLiteral("3.0 +110 +100 +10 +10 -50 -50 0 0"));
    QCOMPARE(units[2].simplified(), QStringLiteral("2.0 +230 +200 +30 +40 +10 0 +10 +10"));
    QCOMPARE(units[3].simplified(), QStringLiteral("1.0 +290 +300 -10 +30 +45 +50 -5 +5"));

    const QStringList mm = comparisonTable(compareSurveys(now, base, 20000.0)).split(u'\n', Qt::SkipEmptyParts);
    // With K a fifth line names K and the step, and each change and sum gets a millimetre column
    // after it: +30 and +40 give 1.50 and 2.00.
    QCOMPARE(mm.size(), 5);
    QCOMPARE(mm[2].simplified(), QStringLiteral("2.0 +230 +200 +30 +40 1.50 2.00 +10 0 +10 +10 0.50 0.50"));
    QCOMPARE(mm[4], QStringLiteral("K = 20000 readings per unit of sine, step 1000 mm"));
}

void TestCompare::jumps_data()
{
    QTest::addColumn<QList<int>>("changes");
    QTest::addColumn<QList<int>>("jumping");
    // Each list holds the change per line, deepest first: a lone departure from both neighbours is
    // a jump, while a lasting step, a wobble of a few tens and anything on the first or last line
    // are not.
    QTest::newRow("one kink") << QList<int>{0, 0, 0, 500, 0, 0} << QList<int>{3};
    QTest::newRow("a kink downwards") << QList<int>{5, 3, -400, 4, 2, 6} << QList<int>{2};
    QTest::newRow("a step is no jump") << QList<int>{0, 0, 0, 500, 500, 500} << QList<int>{};
    QTest::newRow("small wobble") << QList<int>{0, 20, -20, 30, 0, 10} << QList<int>{};
    QTest::newRow("ends are not judged") << QList<int>{900, 0, 0, 0, 0, -900} << QList<int>{};
}

void TestCompare::jumps()
{
    QFETCH(QList<int>, changes);
    QFETCH(QList<int>, jumping);
    QList<std::pair<int, int>> base, now;
    for (int c : changes) {
        // The baseline reads 1000 everywhere and the survey moves S1 by c and S2 by -c, so both
        // channels must flag the same lines.
        base << std::pair{1000, 1000};
        now << std::pair{1000 + c, 1000 - c};
    }
    // Depth "0060" at 1 m steps gives six lines, one for each change.
    const Comparison cmp = compareSurveys(listed("0060", "1", now), listed("0060", "1", base));
    QList<int> found1, found2;
    for (qsizetype i = 0; i < cmp.rows.size(); ++i) {
        if (cmp.rows[i].jump[0])
            found1 << int(i);
        if (cmp.rows[i].jump[1])
            found2 << int(i);
    }
    QCOMPARE(found1, jumping);
    QCOMPARE(found2, jumping);
}

void TestCompare::noDepthInCommon()
{
    const Survey deep = makeSurvey("0100", "1");        // 10 .. 1 m
    const Survey shallow = makeSurvey("0505", "0");     // 50.5 .. 0.5 m: the half metres only
    Survey offset = shallow;
    // Dropping the whole metres leaves 50.5, 49.5 .. 0.5 m, none of which is a depth of deep.
    offset.lines.erase(std::remove_if(offset.lines.begin(), offset.lines.end(),
                                      [](const SurveyLine &l) { return l.depth == std::floor(l.depth); }),
                       offset.lines.end());
    const Comparison c = compareSurveys(offset, deep, 20000.0);
    QVERIFY(c.noDepthInCommon());
    QCOMPARE(comparisonTable(c), QStringLiteral("No depth in common with the baseline\n"));
    // An empty survey on either side has no depth in common either.
    QVERIFY(compareSurveys(makeSurvey("0000", "1"), deep).noDepthInCommon());
    QVERIFY(compareSurveys(deep, makeSurvey("0000", "1")).noDepthInCommon());
}

void TestCompare::badProbeConstant()
{
    const Survey s = makeSurvey("0100", "1");
    // Zero, a negative K and NaN all leave probeConstant unset.
    for (double k : {0.0, -5.0, std::nan("")})
        QVERIFY(!compareSurveys(s, s, k).probeConstant.has_value());
    QCOMPARE(*compareSurveys(s, s, 25000.0).probeConstant, 25000.0);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCompare)
#include "tst_compare.moc"
