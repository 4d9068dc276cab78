// The tube report: two A4 pages at most for a tube of 50 surveys, the state
// and settings on the first, the table on the second; written all or nothing.

#include "survey/surveymaker.h"

#include "report/tubereport.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds fifty surveys a week apart, numbered 1 to 50, that differ only at depth 12.5, where
// channel 0 gains 20 per survey index. The newest survey (n = 49) is therefore 980 above the first
// there, which is why the test expects 12.5 as the newest survey's largest depth and an Alert
// state with the alert setting of 10.
TubeHistory fiftySurveys(Survey *any)
{
    QList<TubeSurvey> surveys;
    for (int n = 0; n < 50; ++n) {
        Survey s = makeSurvey("0300", "0", "2", [n](double depth) {
            std::array<int, 8> v = bentTube(depth);
            if (std::abs(depth - 12.5) < 0.01)
                v[0] += 20 * n;
            return v;
        });
        // Each survey's date field is written as ddMMyy text, seven days after the one before.
        s.header.fields[size_t(BlockHeader::date)] =
            QDate(2024, 1, 1).addDays(7 * n).toString(QStringLiteral("ddMMyy")).toLatin1();
        surveys << TubeSurvey{n + 1, s, {}};
    }
    *any = surveys.first().survey;
    TubeSettings settings;
    settings.probeConstant = 25000;
    settings.alert = 10;
    settings.stable = DepthRange{25, 30};
    return tubeHistory(surveys, settings);
}

// Counts the page rows that hold at least one dark pixel (grey below 128); the break stops at the
// first such pixel, so each row counts once however much ink it holds.
int inkRows(const QImage &page)
{
    int rows = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                ++rows;
                break;
            }
    return rows;
}

} // namespace

class TubeReportTest : public QObject
{
    Q_OBJECT
private slots:
    void twoPagesForFiftySurveys();
    void unwritableFolderLeavesNothing();
};

void TubeReportTest::twoPagesForFiftySurveys()
{
    Survey any;
    const TubeHistory h = fiftySurveys(&any);
    QCOMPARE(h.newest()->largestDepth, 12.5);
    QVERIFY(h.newest()->state.level == TubeState::Alert);
    // Fifty surveys must fit on exactly two pages: state and settings first, then the table.
    QCOMPARE(tubeReportPages(h), 2);
    // Both pages carry ink; the table page has a row for every survey.
    QImage page(595, 842, QImage::Format_RGB32);
    for (int i = 0; i < 2; ++i) {
        QPainter p(&page);
        paintTubeReportPage(p, QRectF(0, 0, 595, 842), h, any, i);
        p.end();
        // The first page must ink more than 300 rows; the table page more than 50, at least one
        // row per survey.
        QVERIFY(inkRows(page) > (i ? 50 : 300));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tube.pdf"));
    QString error;
    QVERIFY2(writeTubeReportPdf(path, h, any, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    QVERIFY(pdf.startsWith("%PDF"));
    // The three forms of whitespace after "/Type /Page" keep "/Type /Pages" out of the count, so
    // only the two page objects are counted.
    QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 2);
}

void TubeReportTest::unwritableFolderLeavesNothing()
{
    Survey any;
    const TubeHistory h = fiftySurveys(&any);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/tube.pdf"));
    QString error;
    // The subfolder does not exist, so writing must fail, give a message and create no file.
    QVERIFY(!writeTubeReportPdf(path, h, any, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TubeReportTest)
#include "tst_tubereport.moc"
