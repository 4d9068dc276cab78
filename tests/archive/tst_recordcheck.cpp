// A survey record as the sync copies it: read whole from one archive, kept
// in another unchanged, and refused, with the reason, when a column is not
// what the archive would have made.
#include "archiveresults.h"
#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/recordcheck.h"
#include "surveymaker.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

struct FaultCase
{
    const char *name;
    std::function<void(SurveyRecord &)> change;
    QString fault;
};

// Each case changes one thing of a sound record (depth 050.5: 51 lines a
// metre apart, the deepest first; one download) and names the reason the
// record is then refused for.
const QList<FaultCase> &faultCases()
{
    static const QList<FaultCase> cases{
        {"fingerprint cut", [](SurveyRecord &r) { r.survey.fingerprint.chop(1); },
         QStringLiteral("does not match its fingerprint")},
        {"fingerprint of another survey", [](SurveyRecord &r) { r.survey.fingerprint[0] = char(r.survey.fingerprint[0] ^ 1); },
         QStringLiteral("does not match its fingerprint")},
        {"block 31", [](SurveyRecord &r) { r.survey.block = 31; },
         QStringLiteral("has no block number from 0 to 30")},
        {"block not a number", [](SurveyRecord &r) { r.survey.block.reset(); },
         QStringLiteral("has no block number from 0 to 30")},
        {"client NULL", [](SurveyRecord &r) { r.survey.header[0].reset(); },
         QStringLiteral("has a header field (client) that is missing or longer than 16 characters")},
        {"site of 17 characters", [](SurveyRecord &r) { r.survey.header[1] = QString(17, u'S'); },
         QStringLiteral("has a header field (site) that is missing or longer than 16 characters")},
        {"tube beyond Latin-1", [](SurveyRecord &r) { r.survey.header[2] = QStringLiteral("I-\u20ac7"); },
         QStringLiteral("has a header field (tube) that the unit cannot hold")},
        {"channel lines of 49 bytes", [](SurveyRecord &r) { r.survey.channelLines = QByteArray(49, '\x11'); },
         QStringLiteral("has channel lines of more than 48 bytes")},
        {"header line 10", [](SurveyRecord &r) { r.headerLines[0].field = 10; },
         QStringLiteral("has a header line that is not one of the ten")},
        {"header line twice", [](SurveyRecord &r) { r.headerLines[1].field = r.headerLines[0].field; },
         QStringLiteral("has a header line that is not one of the ten")},
        {"header line of 17 bytes", [](SurveyRecord &r) { r.headerLines[3].raw = QByteArray(17, 'x'); },
         QStringLiteral("has a header line of more than 16 bytes (field 3)")},
        {"a reading line less", [](SurveyRecord &r) { r.readingLines.removeLast(); },
         QStringLiteral("has 50 reading lines where its header's depth asks for 51")},
        {"lines swapped", [](SurveyRecord &r) { std::swap(r.readingLines[4], r.readingLines[5]); },
         QStringLiteral("has reading lines out of their order (line 4)")},
        {"depth NULL", [](SurveyRecord &r) { r.readingLines[2].depth.reset(); },
         QStringLiteral("has a depth that is not a finite number (line 2)")},
        {"depth infinite", [](SurveyRecord &r) { r.readingLines[2].depth = std::numeric_limits<double>::infinity(); },
         QStringLiteral("has a depth that is not a finite number (line 2)")},
        {"depth moved", [](SurveyRecord &r) { *r.readingLines[7].depth += 0.5; },
         QStringLiteral("has line 7 at 44 m where its header's depth puts it at 43.5 m")},
        {"reading line of 17 bytes", [](SurveyRecord &r) { r.readingLines[3].raw = QByteArray(17, 'x'); },
         QStringLiteral("has a reading line of more than 16 bytes (line 3)")},
        {"reading line of 15 bytes", [](SurveyRecord &r) { r.readingLines[3].raw = QByteArray(15, 'x'); },
         QStringLiteral("has a reading line of 15 bytes (line 3)")},
        {"lines read miscounted", [](SurveyRecord &r) { r.survey.linesRead = *r.survey.linesRead - 1; },
         QStringLiteral("has columns that do not agree with its header and lines")},
        {"sort key of another survey", [](SurveyRecord &r) { r.survey.sortKey = QStringLiteral("990101000000"); },
         QStringLiteral("has columns that do not agree with its header and lines")},
        {"download time unreadable", [](SurveyRecord &r) { r.downloads[0].utc = QStringLiteral("yesterday"); },
         QStringLiteral("has a download whose time does not read")},
        {"download port NULL", [](SurveyRecord &r) { r.downloads[0].port.reset(); },
         QStringLiteral("has a download whose port or files are missing or too long")},
        {"download count 2", [](SurveyRecord &r) { r.survey.downloadCount = 2; },
         QStringLiteral("has a download count or time that does not agree with its downloads")},
        {"last download at another time", [](SurveyRecord &r) { r.survey.lastDownloadedUtc = QStringLiteral("2026-12-02T09:30:00.000Z"); },
         QStringLiteral("has a download count or time that does not agree with its downloads")},
    };
    return cases;
}

} // namespace

class RecordCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void recordsCopiedWhole_data();
    void recordsCopiedWhole();
    void faultNamed_data();
    void faultNamed();

private:
    // A fresh archive file of the test's own.
    std::unique_ptr<Archive> openArchive(const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void RecordCheckTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

std::unique_ptr<Archive> RecordCheckTest::openArchive(const QString &name)
{
    auto a = std::make_unique<Archive>();
    if (const auto opened = a->open(m_dir->filePath(name)); !opened)
        qWarning("%s", qPrintable(opened.error().sentence));
    return a;
}

void RecordCheckTest::recordsCopiedWhole_data()
{
    QTest::addColumn<SurveyRecipe>("recipe");
    QTest::addColumn<bool>("channelLines");
    QTest::newRow("every line read") << SurveyRecipe{} << true;
    SurveyRecipe missing;
    missing.missingLines = {0, 7, 50};
    QTest::newRow("lines missing, their reasons kept") << missing << true;
    SurveyRecipe skipped;
    skipped.missingHeaderLines = {6, 7};
    QTest::newRow("header lines skipped, no channel lines") << skipped << false;
}

// What one archive holds goes into another column for column: the copy
// reads back as the same record and loads as the same survey (NULL where
// the original has NULL, the raw bytes as they were).
void RecordCheckTest::recordsCopiedWhole()
{
    QFETCH(SurveyRecipe, recipe);
    QFETCH(bool, channelLines);
    Survey survey = makeSurvey(recipe);
    if (!channelLines)
        survey.channelLines.reset();
    const auto from = openArchive(QStringLiteral("from.sqlite"));
    const auto to = openArchive(QStringLiteral("to.sqlite"));
    QVERIFY(from->isOpen() && to->isOpen());
    const auto stored = SurveyStore(*from).store(survey);
    ARCHIVE_VERIFY(stored);

    const auto record = SurveyStore(*from).record(stored->id);
    ARCHIVE_VERIFY(record);
    QCOMPARE(recordFault(*record), QString());
    QCOMPARE(record->survey.channelLines.has_value(), channelLines);
    QCOMPARE(record->headerLines.size(), qsizetype(BlockHeader::headerFields - recipe.missingHeaderLines.size()));
    QCOMPARE(record->readingLines.size(), qsizetype(51));
    for (int i : recipe.missingLines) {
        QVERIFY(!record->readingLines[i].raw);
        QCOMPARE(record->readingLines[i].missingWhy, std::optional(QStringLiteral("the unit answered \"?\" to the wake-up")));
    }
    QCOMPARE(record->downloads.size(), qsizetype(1));

    const auto added = SurveyStore(*to).addRecords({*record, *record});
    ARCHIVE_VERIFY(added);
    QCOMPARE(*added, 1); // the second copy has the same fingerprint
    const auto prints = SurveyStore(*to).fingerprints();
    QVERIFY(prints);
    QCOMPARE(prints->size(), qsizetype(1));
    const qint64 copyId = prints->value(record->fingerprint());
    QVERIFY(copyId > 0);
    const auto copy = SurveyStore(*to).record(copyId);
    ARCHIVE_VERIFY(copy);
    QVERIFY(*copy == *record);

    const auto original = SurveyStore(*from).load(stored->id);
    const auto loaded = SurveyStore(*to).load(copyId);
    QVERIFY(original && loaded);
    QCOMPARE(loaded->block, original->block);
    QCOMPARE(loaded->header.fields, original->header.fields);
    QCOMPARE(loaded->headerLines, original->headerLines);
    QCOMPARE(loaded->channelLines, original->channelLines);
    QCOMPARE(loaded->lines.size(), original->lines.size());
    for (qsizetype i = 0; i < loaded->lines.size(); ++i) {
        QCOMPARE(loaded->lines[i].index, original->lines[i].index);
        QCOMPARE(loaded->lines[i].depth, original->lines[i].depth);
        QCOMPARE(loaded->lines[i].raw, original->lines[i].raw);
        QCOMPARE(loaded->lines[i].missingWhy, original->lines[i].missingWhy);
    }

    // The downloads go across the same way, counted again.
    const auto downloads = SurveyStore(*from).downloadsOf(stored->id);
    QVERIFY(downloads);
    QCOMPARE(*downloads, record->downloads);
    DownloadRow again = downloads->first();
    again.utc = QStringLiteral("2026-12-03T08:00:00.000Z");
    again.local.reset();
    ARCHIVE_VERIFY(SurveyStore(*to).addDownloads(copyId, {again}));
    const auto both = SurveyStore(*to).downloadsOf(copyId);
    QVERIFY(both);
    QCOMPARE(*both, (QList<DownloadRow>{downloads->first(), again}));
    const auto counted = SurveyStore(*to).record(copyId);
    QVERIFY(counted);
    QCOMPARE(counted->survey.downloadCount, std::optional<qint64>(2));
    QCOMPARE(counted->survey.lastDownloadedUtc, again.utc);
    QCOMPARE(recordFault(*counted), QString());
}

void RecordCheckTest::faultNamed_data()
{
    QTest::addColumn<int>("at");
    for (int i = 0; i < faultCases().size(); ++i)
        QTest::newRow(faultCases()[i].name) << i;
}

void RecordCheckTest::faultNamed()
{
    QFETCH(int, at);
    const FaultCase &c = faultCases()[at];
    const auto archive = openArchive(QStringLiteral("a.sqlite"));
    QVERIFY(archive->isOpen());
    const auto stored = SurveyStore(*archive).store(makeSurvey());
    ARCHIVE_VERIFY(stored);
    auto record = SurveyStore(*archive).record(stored->id);
    ARCHIVE_VERIFY(record);
    QCOMPARE(recordFault(*record), QString());
    c.change(*record);
    QCOMPARE(recordFault(*record), c.fault);
}

QTEST_GUILESS_MAIN(RecordCheckTest)
#include "tst_recordcheck.moc"
