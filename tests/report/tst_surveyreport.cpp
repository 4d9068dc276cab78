// The one-page report: a real PDF in place only when complete, and a page
// that carries the plot with its flags and, with a baseline, the comparison.

#include "survey/surveymaker.h"

#include "report/report.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

QImage page(const ReportInput &in)
{
    QImage image(827, 1169, QImage::Format_RGB32); // A4 at 100 dpi
    QPainter p(&image);
    paintReport(p, QRectF(image.rect()), in);
    return image;
}

// Pixels close to a colour, in a stripe of the page.
int pixelsLike(const QImage &image, const QColor &color, const QRect &where)
{
    int n = 0;
    for (int y = where.top(); y <= where.bottom(); ++y)
        for (int x = where.left(); x <= where.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) + std::abs(c.blue() - color.blue()) < 60)
                ++n;
        }
    return n;
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT
private slots:
    void pdfFile();
    void pdfNotWritable();
    void plotOnThePage();
    void emptySurvey();
};

void TestReport::pdfFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    Survey s = makeSurvey("1500", "0", "4");
    QString error;
    QVERIFY2(writeReportPdf(path, reportInput(s), &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    QVERIFY(pdf.startsWith("%PDF-"));
    QVERIFY(pdf.trimmed().endsWith("%%EOF"));
    QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "), 1);
    // Nothing but the report is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.pdf")});
}

// A folder that is not there: a message, and no file anywhere.
void TestReport::pdfNotWritable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/report.pdf"));
    QString error;
    QVERIFY(!writeReportPdf(path, reportInput(makeSurvey("0505", "0")), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(path));
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The readings plot fills the lower part of the page in S1's and S2's
// colours, the flags in red; with a baseline the page splits in two plots.
void TestReport::plotOnThePage()
{
    Survey s = makeSurvey("1200", "0", "2");
    setReading(s, 100, 0, 15000);
    ReportInput in = reportInput(s);
    QCOMPARE(in.flags.size(), 1);
    const QImage alone = page(in);
    const QRect lower(0, alone.height() / 3, alone.width(), alone.height() * 2 / 3 - 1);
    QVERIFY(pixelsLike(alone, channelColor(0), lower) > 300);
    QVERIFY(pixelsLike(alone, channelColor(1), lower) > 300);
    QVERIFY(pixelsLike(alone, Qt::red, lower) > 10);
    const QRect rightHalf(alone.width() / 2 + 20, alone.height() / 3, alone.width() / 2 - 21, alone.height() * 2 / 3 - 1);

    Survey base = makeSurvey("1200", "0", "2");
    for (int i = 0; i < base.lines.size(); ++i)
        setReading(base, i, 1, base.lines[i].reading(1).value() - 5);
    in.comparison = compareSurveys(s, base, 20000.0);
    in.baselineText = QStringLiteral("Block 05");
    const QImage both = page(in);
    // For looking at: REPORT_SAMPLE=file.pdf writes this page.
    if (const QString sample = qEnvironmentVariable("REPORT_SAMPLE"); !sample.isEmpty())
        QVERIFY(writeReportPdf(sample, in, nullptr));
    // The comparison plot on the right holds both series too.
    QVERIFY(pixelsLike(both, channelColor(1), rightHalf) > pixelsLike(alone, channelColor(1), rightHalf) + 100);
    QVERIFY(both != alone);
}

void TestReport::emptySurvey()
{
    ReportInput in = reportInput(makeSurvey("0000", "1"));
    in.comparison = compareSurveys(in.survey, makeSurvey("0505", "0"));
    const QImage image = page(in);
    // S1's colour only in the legend.
    QVERIFY(pixelsLike(image, channelColor(0), image.rect()) < 60);
    QTemporaryDir dir;
    QVERIFY(writeReportPdf(dir.filePath(QStringLiteral("empty.pdf")), in, nullptr));
}

QTEST_MAIN(TestReport)
#include "tst_surveyreport.moc"
