// The check of a survey: small surveys with one fault each, and the verdict line.

#include "surveymaker.h"

#include "survey/quality.h"

#include <QTest>

using Edit = std::function<void(Survey &)>;
// Lets std::function edits be held in a QVariant and so serve as a QTest column.
Q_DECLARE_METATYPE(Edit)

class TestQuality : public QObject
{
    Q_OBJECT
private slots:
    void flags_data();
    void flags();
    void spikeThreshold_data();
    void spikeThreshold();
    void verdictLine_data();
    void verdictLine();
};

void TestQuality::flags_data()
{
    QTest::addColumn<QByteArray>("depth");
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<QByteArray>("guides");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("expected");

    // Leaves the survey as made.
    const Edit none = [](Survey &) {};
    // 50.5 m at half a metre: line i is at 50.5 - i / 2.
    QTest::newRow("smooth, two guides") << QByteArray("0505") << QByteArray("0") << QByteArray("2") << none << QStringList();
    QTest::newRow("smooth, four guides, metre steps")
        << QByteArray("0505") << QByteArray("1") << QByteArray("4") << none << QStringList();
    // 120.0 m down to 0.5 m in half-metre steps is 240 lines.
    QTest::newRow("smooth, the 240 lines of 120 m")
        << QByteArray("1200") << QByteArray("0") << QByteArray("4") << none << QStringList();
    QTest::newRow("spike S1") << QByteArray("0505") << QByteArray("0") << QByteArray("2")
                              << Edit([](Survey &s) { setReading(s, 26, 0, 12000); })
                              << QStringList{QStringLiteral("spike at 37.5 m S1 (+12000)")};
    QTest::newRow("spike S7 downwards, four guides")
        << QByteArray("0505") << QByteArray("1") << QByteArray("4")
        << Edit([](Survey &s) { setReading(s, 10, 6, -9000); })
        << QStringList{QStringLiteral("spike at 40.5 m S7 (-9000)")};
    // With every index zeroed the flag still names 37.5 m.
    QTest::newRow("spike, lines not numbered (an import)")
        << QByteArray("0505") << QByteArray("0") << QByteArray("2")
        << Edit([](Survey &s) {
               for (SurveyLine &l : s.lines)
                   l.index = 0;
               setReading(s, 26, 0, 12000);
           })
        << QStringList{QStringLiteral("spike at 37.5 m S1 (+12000)")};
    QTest::newRow("spike next to a missing line")
        << QByteArray("0505") << QByteArray("0") << QByteArray("2")
        << Edit([](Survey &s) { dropLine(s, 27); setReading(s, 26, 1, 15000); })
        << QStringList{QStringLiteral("missing at 37.0 m"), QStringLiteral("spike at 37.5 m S2 (+15000)")};
    QTest::newRow("one line missing") << QByteArray("0505") << QByteArray("0") << QByteArray("2")
                                      << Edit([](Survey &s) { dropLine(s, 5); })
                                      << QStringList{QStringLiteral("missing at 48.0 m")};
    QTest::newRow("a run missing, and the last line")
        << QByteArray("0505") << QByteArray("0") << QByteArray("2")
        << Edit([](Survey &s) { dropLine(s, 5); dropLine(s, 6); dropLine(s, 7); dropLine(s, 100); })
        << QStringList{QStringLiteral("missing from 48.0 m to 47.0 m (3 lines)"), QStringLiteral("missing at 0.5 m")};
    // 150.0 m needs 300 half-metre lines; the block holds 240, down to 30.5 m, so 30.0 m to 0.5 m
    // is cut short.
    QTest::newRow("deeper than the block holds")
        << QByteArray("1500") << QByteArray("0") << QByteArray("4") << none
        << QStringList{QStringLiteral("cut short: 30.0 m to 0.5 m not in the survey")};
    QTest::newRow("fewer lines than the depth needs")
        << QByteArray("0505") << QByteArray("0") << QByteArray("2")
        << Edit([](Survey &s) { s.lines.resize(91); })
        << QStringList{QStringLiteral("cut short: 5.0 m to 0.5 m not in the survey")};
    // Metre steps: the two removeAt(20) calls take out the lines at 30.5 and 29.5 m, which leave
    // the list rather than being marked missing and get their own wording.
    QTest::newRow("lines gone from the middle")
        << QByteArray("0505") << QByteArray("1") << QByteArray("2")
        << Edit([](Survey &s) { s.lines.removeAt(20); s.lines.removeAt(20); })
        << QStringList{QStringLiteral("not in the survey from 30.5 m to 29.5 m (2 lines)")};
    QTest::newRow("end of scale both ways")
        << QByteArray("0505") << QByteArray("0") << QByteArray("2")
        << Edit([](Survey &s) { setReading(s, 21, 1, 32767); setReading(s, 60, 3, -32767); })
        << QStringList{QStringLiteral("end of scale at 40.0 m S2 (+32767)"), QStringLiteral("end of scale at 20.5 m S4 (-32767)"),
                       QStringLiteral("spike at 40.0 m S2 (+32767)"), QStringLiteral("spike at 20.5 m S4 (-32767)")};
    QTest::newRow("probe did not move")
        << QByteArray("0505") << QByteArray("0") << QByteArray("2")
        << Edit([](Survey &s) { s.lines[11].raw = s.lines[10].raw; s.lines[12].raw = s.lines[10].raw; })
        << QStringList{QStringLiteral("probe did not move from 45.5 m to 44.5 m (3 lines alike)")};
    QTest::newRow("two guides: words 5 to 8 not compared")
        << QByteArray("0505") << QByteArray("0") << QByteArray("2")
        << Edit([](Survey &s) { s.lines[11].raw = s.lines[10].raw; setReading(s, 11, 5, 1234); })
        << QStringList{QStringLiteral("probe did not move from 45.5 m to 45.0 m (2 lines alike)")};
    // With four guides a difference of 1 in S8 is enough to keep the lines apart: no flag.
    QTest::newRow("four guides: S8 moved")
        << QByteArray("0505") << QByteArray("0") << QByteArray("4")
        << Edit([](Survey &s) {
               s.lines[11].raw = s.lines[10].raw;
               setReading(s, 11, 7, s.lines[10].reading(7).value() + 1);
           })
        << QStringList();
    QTest::newRow("not a real date or time")
        << QByteArray("0505") << QByteArray("0") << QByteArray("2")
        << Edit([](Survey &s) {
               // As DDMMYY this is the 31st of February; the flag quotes the field without its
               // padding.
               s.header.fields[BlockHeader::date] = "310224  ";
               // Hour 24 and letters.
               s.header.fields[BlockHeader::time] = "2460xx";
           })
        << QStringList{QStringLiteral("header: date \"310224\" is not a real date"),
                       QStringLiteral("header: time \"2460xx\" is not a real time")};
    // The 29th of February 2024 is a real date, so no flag.
    QTest::newRow("leap day is a date")
        << QByteArray("0505") << QByteArray("0") << QByteArray("2")
        << Edit([](Survey &s) { s.header.fields[BlockHeader::date] = "290224"; }) << QStringList();
    QTest::newRow("header line not read")
        << QByteArray("0505") << QByteArray("0") << QByteArray("2")
        << Edit([](Survey &s) { s.header.fields[BlockHeader::site].clear(); s.headerLines[1].clear(); })
        << QStringList{QStringLiteral("header: site not read")};
    QTest::newRow("empty block") << QByteArray("0000") << QByteArray("1") << QByteArray("2")
                                 << Edit([](Survey &s) {
                                        // With these date and time texts no header flag appears,
                                        // leaving only "no readings".
                                        s.header.fields[BlockHeader::date] = "DDMMYY";
                                        s.header.fields[BlockHeader::time] = "hhmmss";
                                    })
                                 << QStringList{QStringLiteral("no readings")};
    // Read as the download reads it: 12 m, 24 lines.
    QTest::newRow("depth that is not one") << QByteArray("12x4") << QByteArray("0") << QByteArray("2") << none
                                           << QStringList{QStringLiteral("header: depth \"12x4\" is not a depth")};
}

void TestQuality::flags()
{
    QFETCH(QByteArray, depth);
    QFETCH(QByteArray, step);
    QFETCH(QByteArray, guides);
    QFETCH(Edit, edit);
    QFETCH(QStringList, expected);

    Survey s = makeSurvey(depth, step, guides);
    // The edit works on the made survey before it is checked.
    edit(s);
    QStringList texts;
    const QList<QualityFlag> flags = checkSurvey(s);
    for (const QualityFlag &f : flags)
        texts << f.text;
    QCOMPARE(texts, expected);
    for (const QualityFlag &f : flags) {
        // Every flag but NoReadings counts as a fault.
        QCOMPARE(f.isFault(), f.kind != QualityFlag::NoReadings);
        if (f.channel >= 0) // a reading's flag carries the reading
            QCOMPARE(f.value, [&] {
                // Finds the line at the flag's depth and expects the flag's value to be that
                // line's reading on its channel; -1 when no line matches.
                for (const SurveyLine &l : s.lines)
                    if (qFuzzyCompare(l.depth, f.depth))
                        return l.reading(f.channel).value();
                return -1;
            }());
    }
}

// Around the floor: a gentle slope lets small bumps through and catches
// larger ones; on a steep stretch the same departure is within the spread.
void TestQuality::spikeThreshold_data()
{
    QTest::addColumn<int>("slope");
    QTest::addColumn<int>("bump");
    QTest::addColumn<bool>("spike");
    QTest::newRow("gentle, under the floor") << 3 << spikeFloor - 20 << false;
    QTest::newRow("gentle, over the floor") << 3 << spikeFloor + 50 << true;
    QTest::newRow("gentle, over the floor downwards") << 3 << -(spikeFloor + 50) << true;
    QTest::newRow("steep, within the spread") << 200 << 900 << false;
    QTest::newRow("steep, beyond the spread") << 200 << 2000 << true;
}

void TestQuality::spikeThreshold()
{
    QFETCH(int, slope);
    QFETCH(int, bump);
    QFETCH(bool, spike);
    Survey s = makeSurvey("0505", "0", "2", [slope](double d) {
        const int v = 1000 + int(std::lround((50.5 - d) * 2 * slope));
        // S2 to S4 follow the same line with other signs and offsets, so only the bumped S1 can
        // raise a flag.
        return std::array<int, 8>{v, -v, v + 7, 3 - v, 0, 0, 0, 0};
    });
    setReading(s, 40, 0, s.lines[40].reading(0).value() + bump);
    const QList<QualityFlag> flags = checkSurvey(s);
    // The slope alone raises no flag: exactly one flag with a spike, none without.
    QCOMPARE(flags.size(), spike ? 1 : 0);
    if (spike) {
        QCOMPARE(flags[0].kind, QualityFlag::Spike);
        QCOMPARE(flags[0].depth, 30.5);
        QCOMPARE(flags[0].channel, 0);
    }
}

void TestQuality::verdictLine_data()
{
    QTest::addColumn<QByteArray>("depth");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("expected");
    // 101 lines: 50.5 m to 0.5 m in half metres.
    QTest::newRow("clean") << QByteArray("0505") << Edit([](Survey &) {})
                           << QStringLiteral("Block 02: 101 lines, no flags");
    QTest::newRow("spiked and cut short")
        << QByteArray("1500") << Edit([](Survey &s) { setReading(s, 225, 0, 12000); })
        << QStringLiteral("Block 02: 240 lines, 2 flags (cut short: 30.0 m to 0.5 m not in the survey; "
                          "spike at 37.5 m S1 (+12000))");
    // Dropping the 50.5 m line leaves 100 counted lines.
    QTest::newRow("one flag") << QByteArray("0505") << Edit([](Survey &s) { dropLine(s, 0); })
                              << QStringLiteral("Block 02: 100 lines, 1 flag (missing at 50.5 m)");
    // Six lines three apart give six separate flags; the verdict quotes the first four and counts
    // the rest.
    QTest::newRow("many flags")
        << QByteArray("0505") << Edit([](Survey &s) {
               for (int i : {3, 6, 9, 12, 15, 18})
                   dropLine(s, i);
           })
        << QStringLiteral("Block 02: 95 lines, 6 flags (missing at 49.0 m; missing at 47.5 m; missing at 46.0 m; "
                          "missing at 44.5 m; and 2 more)");
    QTest::newRow("empty block") << QByteArray("0000") << Edit([](Survey &) {})
                                 << QStringLiteral("Block 02: no readings");
    // With block 0 the verdict names the survey from its header fields joined by "-", padding
    // kept, in place of "Block NN".
    QTest::newRow("imported, named by its files")
        << QByteArray("0505") << Edit([](Survey &s) { s.block = 0; })
        << QStringLiteral("ACME SP -NORTHDAM-I-07-01: 101 lines, no flags");
}

void TestQuality::verdictLine()
{
    QFETCH(QByteArray, depth);
    QFETCH(Edit, edit);
    QFETCH(QString, expected);
    // Half-metre steps for every row.
    Survey s = makeSurvey(depth, "0");
    edit(s);
    QCOMPARE(verdict(s, checkSurvey(s)), expected);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestQuality)
#include "tst_quality.moc"
