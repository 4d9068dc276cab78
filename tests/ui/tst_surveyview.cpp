// The "Survey" window with real widgets: header, plot, readings, flags,
// zoom and cursor read-out, the comparison, and the files it saves.

#include "modal.h"
#include "surveymaker.h"

#include "survey/csv.h"
#include "ui/depthchart.h"
#include "ui/surveyopener.h"
#include "ui/surveyview.h"

#include <QChart>
#include <QCheckBox>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScatterSeries>
#include <QPointer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include <cmath>

namespace {

// Block 2 of the simulator: 150 m at half a metre, cut to 240 lines; S1
// spiked at 37.5 m and the line at 125.0 m skipped.
Survey faultySurvey()
{
    Survey s = makeSurvey("1500", "0", "4");
    setReading(s, 225, 0, 12000);
    dropLine(s, 50);
    return s;
}

QValueAxis *depthAxis(DepthChart *chart)
{
    for (QAbstractAxis *a : chart->chart()->axes(Qt::Vertical))
        return qobject_cast<QValueAxis *>(a);
    return nullptr;
}

// A mouse event straight to the chart's viewport, at a place given in values.
void mouseAt(DepthChart *chart, QEvent::Type type, const QPointF &value, Qt::MouseButtons buttons = Qt::NoButton)
{
    const QPointF scene = chart->chart()->mapToScene(chart->chart()->mapToPosition(value));
    const QPointF pos = chart->mapFromScene(scene);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, chart->viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(chart->viewport(), &e);
}

QList<QLineSeries *> lineSeries(DepthChart *chart)
{
    QList<QLineSeries *> list;
    for (QAbstractSeries *s : chart->chart()->series())
        if (auto *l = qobject_cast<QLineSeries *>(s); l && s->type() == QAbstractSeries::SeriesTypeLine)
            list << l;
    return list;
}

QScatterSeries *marks(DepthChart *chart)
{
    for (QAbstractSeries *s : chart->chart()->series())
        if (auto *m = qobject_cast<QScatterSeries *>(s))
            return m;
    return nullptr;
}

} // namespace

class SurveyViewTest : public QObject
{
    Q_OBJECT
private slots:
    void headerReadingsAndFlags();
    void channelsSwitch();
    void cursorReadout();
    void zoomAndReset();
    void comparison();
    void noReadings();
    void savesPlotAndReport();
    void readsSurveyFiles();
    void comparisonTakesThePlotArea();
    void escapeClosesAndButtonsStayInView();
};

void SurveyViewTest::headerReadingsAndFlags()
{
    const Survey s = faultySurvey();
    SurveyView view(s);
    view.setAttribute(Qt::WA_DeleteOnClose, false);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.windowTitle(), QStringLiteral("Survey"));

    const QList<std::pair<const char *, QString>> header = {
        {"headerClient", "ACME SP"}, {"headerSite", "NORTHDAM"}, {"headerTube", "I-07"},
        {"headerReadout", "01"},     {"headerDate", "13/05/24"},  {"headerTime", "10:45:07"},
        {"headerDepth", "150.0 m"},  {"headerStep", "0.5 m"},     {"headerGuides", "4"},
        {"headerNorth", "+045"}};
    for (const auto &[name, value] : header) {
        auto *label = view.findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(label, name);
        QCOMPARE(label->text(), value);
    }
    const QString expectedVerdict = QStringLiteral(
        "Block 02: 239 lines, 3 flags (missing at 125.0 m; cut short: 30.0 m to 0.5 m not in the survey; "
        "spike at 37.5 m S1 (+12000))");
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("verdict"))->text(), expectedVerdict);

    auto *list = view.findChild<QListWidget *>(QStringLiteral("qualityList"));
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    QCOMPARE(items, (QStringList{QStringLiteral("missing at 125.0 m"),
                                 QStringLiteral("cut short: 30.0 m to 0.5 m not in the survey"),
                                 QStringLiteral("spike at 37.5 m S1 (+12000)")}));

    // One row per depth, the shallowest first, as the readings table on disk.
    auto *table = view.findChild<QTableWidget *>(QStringLiteral("readingsTable"));
    QCOMPARE(table->rowCount(), 240);
    QCOMPARE(table->columnCount(), 9);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("30.5"));
    QCOMPARE(table->item(239, 0)->text(), QStringLiteral("150.0"));
    QCOMPARE(table->item(239 - 225, 1)->text(), QStringLiteral("+12000"));
    QCOMPARE(table->item(239 - 50, 0)->text(), QStringLiteral("125.0"));
    QCOMPARE(table->item(239 - 50, 1)->text(), QStringLiteral("—"));

    // Both flags that have a place are marked: the spike at its reading, the
    // skipped line at S1 of its nearest neighbour.
    QScatterSeries *m = marks(view.plot());
    QVERIFY(m);
    const QList<QPointF> points = m->points();
    QCOMPARE(points.size(), 2);
    QVERIFY(points.contains(QPointF(12000, 37.5)));
    QCOMPARE(points[0].y(), 125.0);
    QCOMPARE(points[0].x(), double(s.lines[49].reading(0).value()));

    // Depth grows downwards from 0 at the top.
    QValueAxis *depth = depthAxis(view.plot());
    QVERIFY(depth->isReverse());
    QCOMPARE(depth->min(), 0.0);
    QVERIFY(depth->max() >= 150.0);
}

void SurveyViewTest::channelsSwitch()
{
    SurveyView view(faultySurvey());
    view.setAttribute(Qt::WA_DeleteOnClose, false);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QList<QLineSeries *> series = lineSeries(view.plot());
    QCOMPARE(series.size(), 8);
    for (int c = 0; c < 8; ++c) {
        auto *box = view.findChild<QCheckBox *>(QStringLiteral("showS%1").arg(c + 1));
        QVERIFY(box);
        QCOMPARE(box->isChecked(), c < 2);
        QCOMPARE(series[c]->isVisible(), c < 2);
        QCOMPARE(series[c]->name(), QStringLiteral("S%1").arg(c + 1));
        QCOMPARE(series[c]->count(), 239);
    }
    auto *s3 = view.findChild<QCheckBox *>(QStringLiteral("showS3"));
    s3->click();
    QVERIFY(series[2]->isVisible());
    view.findChild<QCheckBox *>(QStringLiteral("showS1"))->click();
    QVERIFY(!series[0]->isVisible());

    // Two guides: four channels only.
    SurveyView two(makeSurvey("0505", "0", "2"));
    two.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(lineSeries(two.plot()).size(), 4);
    QVERIFY(!two.findChild<QCheckBox *>(QStringLiteral("showS5")));
}

void SurveyViewTest::cursorReadout()
{
    const Survey s = faultySurvey();
    SurveyView view(s);
    view.setAttribute(Qt::WA_DeleteOnClose, false);
    // The usual size: on the small test screen the window would open smaller,
    // and a point at 37.6 m could fall on the pixel of 38.0 m.
    view.resize(1000, 680);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *readout = view.findChild<QLabel *>(QStringLiteral("cursorReadout"));
    const int s2 = s.lines[225].reading(1).value();
    const QString expected = QStringLiteral("depth 37.5 m: S1 +12000, S2 %1%2").arg(s2 >= 0 ? "+" : "").arg(s2);
    mouseAt(view.plot(), QEvent::MouseMove, QPointF(0, 37.6));
    QTRY_COMPARE(readout->text(), expected);
    // Outside the plot the read-out clears.
    QMouseEvent away(QEvent::MouseMove, QPointF(1, 1), view.plot()->viewport()->mapToGlobal(QPointF(1, 1)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.plot()->viewport(), &away);
    QTRY_COMPARE(readout->text(), QString());
}

void SurveyViewTest::zoomAndReset()
{
    SurveyView view(faultySurvey());
    view.setAttribute(Qt::WA_DeleteOnClose, false);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QValueAxis *depth = depthAxis(view.plot());
    const double top = depth->min(), bottom = depth->max();
    // A rectangle dragged from 40 m to 60 m.
    mouseAt(view.plot(), QEvent::MouseButtonPress, QPointF(0, 40), Qt::LeftButton);
    mouseAt(view.plot(), QEvent::MouseMove, QPointF(5000, 60), Qt::LeftButton);
    mouseAt(view.plot(), QEvent::MouseButtonRelease, QPointF(5000, 60), Qt::NoButton);
    QTRY_VERIFY(depth->max() - depth->min() < 25);
    QVERIFY(qAbs(depth->min() - 40) < 1);
    QVERIFY(qAbs(depth->max() - 60) < 1);
    // The ticks fall on round depths of the zoomed range: 40, 42, 44 ... m.
    QCOMPARE(depth->tickType(), QValueAxis::TicksDynamic);
    const double interval = depth->tickInterval();
    const double mantissa = interval / std::pow(10.0, std::floor(std::log10(interval)));
    QVERIFY2(qFuzzyCompare(mantissa, 1.0) || qFuzzyCompare(mantissa, 2.0) || qFuzzyCompare(mantissa, 5.0)
                 || qFuzzyCompare(mantissa, 2.5),
             qPrintable(QString::number(interval)));
    const double anchors = depth->tickAnchor() / interval;
    QVERIFY(qAbs(anchors - std::round(anchors)) < 1e-9);
    view.findChild<QPushButton *>(QStringLiteral("resetZoom"))->click();
    QCOMPARE(depth->min(), top);
    QCOMPARE(depth->max(), bottom);
    // A reset to the range already shown keeps the axes' values: a tick
    // interval within the range on both axes, not one label at the origin.
    view.findChild<QPushButton *>(QStringLiteral("resetZoom"))->click();
    for (QValueAxis *axis : {depth, qobject_cast<QValueAxis *>(view.plot()->chart()->axes(Qt::Horizontal).value(0))}) {
        QVERIFY(axis);
        QVERIFY2(axis->tickInterval() <= (axis->max() - axis->min()) / 2,
                 qPrintable(QStringLiteral("%1 over %2..%3").arg(axis->tickInterval()).arg(axis->min()).arg(axis->max())));
    }
}

void SurveyViewTest::comparison()
{
    Survey now = makeSurvey("0505", "0");
    for (int i = 0; i < now.lines.size(); ++i)
        setReading(now, i, 0, now.lines[i].reading(0).value() + 20);
    const Survey base = makeSurvey("0400", "0");
    SurveyView view(now);
    view.setAttribute(Qt::WA_DeleteOnClose, false);
    auto *note = view.findChild<QLabel *>(QStringLiteral("compareNote"));
    auto *table = view.findChild<QTableWidget *>(QStringLiteral("comparisonTable"));
    QCOMPARE(note->text(), QStringLiteral("No baseline for this tube"));

    view.setBaseline(base, 20000.0, QStringLiteral("Block 05"));
    QVERIFY(view.comparison());
    QCOMPARE(table->rowCount(), 80); // 40.0 .. 0.5 m
    QCOMPARE(note->text(), QStringLiteral("Baseline: Block 05; 80 depths in common; K = 20000"));
    // Shallowest row: S1 +20 at each of 80 depths summed: 1600 units, 1600 / 20000 x 500 mm = 40 mm.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("0.5"));
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("+20"));
    QCOMPARE(table->item(0, 4)->text(), QStringLiteral("+1600"));
    QCOMPARE(table->item(0, 6)->text(), QStringLiteral("40.00"));
    QCOMPARE(lineSeries(view.comparisonPlot()).size(), 2);

    Survey elsewhere = makeSurvey("0505", "0");
    elsewhere.lines.clear();
    view.setBaseline(elsewhere, std::nullopt, QStringLiteral("Block 06"));
    QCOMPARE(note->text(), QStringLiteral("No depth in common with the baseline (Block 06)"));
    QVERIFY(table->isHidden());
}

void SurveyViewTest::noReadings()
{
    SurveyView view(makeSurvey("0000", "1", "2", bentTube, 5));
    view.setAttribute(Qt::WA_DeleteOnClose, false);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("verdict"))->text(), QStringLiteral("Block 05: no readings"));
    auto *list = view.findChild<QListWidget *>(QStringLiteral("qualityList"));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("no readings"));
    for (QLineSeries *s : lineSeries(view.plot()))
        QCOMPARE(s->count(), 0);
    QCOMPARE(view.findChild<QTableWidget *>(QStringLiteral("readingsTable"))->rowCount(), 0);
}

void SurveyViewTest::savesPlotAndReport()
{
    QTemporaryDir dir;
    SurveyView view(faultySurvey());
    view.setAttribute(Qt::WA_DeleteOnClose, false);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QString png = dir.filePath(QStringLiteral("plot.png"));
    QVERIFY(view.savePlot(png));
    QImage image(png);
    // At least 1600 pixels wide, in the plot's proportions.
    QVERIFY2(image.width() >= 1600, qPrintable(QString::number(image.width())));
    const QSize plot = view.plot()->size();
    QVERIFY(qAbs(image.height() - double(image.width()) * plot.height() / plot.width()) <= 2);
    // Drawn, not blank: the red of the flag rings is in it.
    bool red = false;
    for (int y = 0; y < image.height() && !red; y += 2)
        for (int x = 0; x < image.width() && !red; x += 2)
            red = image.pixelColor(x, y) == QColor(Qt::red);
    QVERIFY(red);
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QVERIFY(view.saveReport(pdf));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");
    // Each save is confirmed in the window.
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("surveyStatus"))->text(),
             QStringLiteral("Report saved: ") + QDir::toNativeSeparators(pdf));

    if (const QString shot = qEnvironmentVariable("SURVEYVIEW_SHOT"); !shot.isEmpty())
        view.grab().save(shot);

    ModalAnswerer answerer;
    QVERIFY(!view.savePlot(dir.filePath(QStringLiteral("missing/plot.png"))));
    QTRY_COMPARE(answerer.texts.size(), 1);
    QVERIFY(answerer.texts.takeFirst().startsWith(QStringLiteral("Attention: the plot ")));
    const QString nowhere = dir.filePath(QStringLiteral("missing/report.pdf"));
    QVERIFY(!view.saveReport(nowhere));
    QCOMPARE(answerer.texts.size(), 1);
    QVERIFY(answerer.texts[0].startsWith(QStringLiteral("Attention: the report ")));
    QVERIFY(answerer.texts[0].contains(QDir::toNativeSeparators(nowhere)));
    QVERIFY(!QFile::exists(nowhere));
}

// What --show opens: a CSV written earlier comes back with its readings; a
// file that does not read names itself and the line.
void SurveyViewTest::readsSurveyFiles()
{
    QTemporaryDir dir;
    const Survey s = faultySurvey();
    const QString csv = dir.filePath(QStringLiteral("survey.CSV"));
    QString error;
    QVERIFY2(writeSurveyCsv(s, csv, &error), qPrintable(error));
    const auto back = readSurveyFile(csv, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->linesRead(), s.linesRead());
    QCOMPARE(verdict(*back, checkSurvey(*back)).section(u':', 1), verdict(s, checkSurvey(s)).section(u':', 1));

    const QString badCsv = dir.filePath(QStringLiteral("bad.csv"));
    const QString badTable = dir.filePath(QStringLiteral("X-Y-Z-01-num.dat"));
    for (const QString &bad : {badCsv, badTable}) {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("depth_m,value1\n12.5,not a number\n");
        f.close();
        error.clear();
        QVERIFY(!readSurveyFile(bad, &error));
        // The file, or the one of its set that is wrong.
        QVERIFY2(error.contains(QFileInfo(bad).fileName().left(9)), qPrintable(error));
    }
    QVERIFY(!readSurveyFile(dir.filePath(QStringLiteral("none.csv")), &error));
    QVERIFY(!error.isEmpty());

    // A link to a /proc file that reports no size and reads on for ever:
    // the read stops at its bound and says so (it used to end in bad_alloc).
    if (QFileInfo(QStringLiteral("/proc/self/pagemap")).isFile()) {
        for (const QString &name : {QStringLiteral("P-Q-R-01-num.dat"), QStringLiteral("pagemap.csv")}) {
            const QString link = dir.filePath(name);
            QVERIFY(QFile::link(QStringLiteral("/proc/self/pagemap"), link));
            if (name.endsWith(QLatin1String(".dat"))) {
                QFile header(dir.filePath(QStringLiteral("P-Q-R-01-dat.dat")));
                QVERIFY(QFile::link(QStringLiteral("/proc/self/pagemap"), header.fileName()));
            }
            error.clear();
            QVERIFY(!readSurveyFile(link, &error));
            QVERIFY2(error.contains(QStringLiteral("too large to be")), qPrintable(error));
        }
    }
}

void SurveyViewTest::comparisonTakesThePlotArea()
{
    Survey now = makeSurvey("0505", "0");
    const Survey base = makeSurvey("0400", "0");
    SurveyView view(now);
    view.setAttribute(Qt::WA_DeleteOnClose, false);
    view.resize(1000, 680);
    view.setBaseline(base, std::nullopt, QStringLiteral("Block 05"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *tabs = view.findChild<QTabWidget *>(QStringLiteral("surveyTabs"));
    const QSize readings = view.plot()->size();
    QVERIFY(view.plot()->isVisible() && !view.comparisonPlot()->isVisible());
    // The Compare tab puts the comparison where the readings were, as large.
    tabs->setCurrentIndex(2);
    QTRY_VERIFY(view.comparisonPlot()->isVisible());
    QVERIFY(!view.plot()->isVisible());
    QTRY_VERIFY(view.comparisonPlot()->height() >= readings.height() - 40);
    QVERIFY(view.comparisonPlot()->width() >= readings.width() - 10);
    QVERIFY2(view.comparisonPlot()->height() > 300, qPrintable(QString::number(view.comparisonPlot()->height())));
    if (const QString shot = qEnvironmentVariable("COMPARE_SHOT"); !shot.isEmpty())
        view.grab().save(shot);
    tabs->setCurrentIndex(1);
    QTRY_VERIFY(view.plot()->isVisible());

    // The baseline's own window says it is the baseline.
    SurveyView baseline(base);
    baseline.setAttribute(Qt::WA_DeleteOnClose, false);
    baseline.setIsBaseline(QStringLiteral("survey 5"));
    QCOMPARE(baseline.findChild<QLabel *>(QStringLiteral("compareNote"))->text(),
             QStringLiteral("This survey is the baseline of its tube (survey 5)"));
}

void SurveyViewTest::escapeClosesAndButtonsStayInView()
{
    auto *view = new SurveyView(faultySurvey());
    QPointer<SurveyView> alive(view);
    // A screen's worth at display scale 2 on 1366x768.
    view->resize(683, 340);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    for (const char *name : {"saveReport", "savePlot", "closeSurvey"}) {
        auto *b = view->findChild<QPushButton *>(QLatin1String(name));
        const QRect r(b->mapTo(view, QPoint(0, 0)), b->size());
        QVERIFY2(view->rect().contains(r) && b->isVisible(), name);
    }
    QTest::keyClick(view, Qt::Key_Escape);
    QTRY_VERIFY(alive.isNull()); // closed, and gone
}

QTEST_MAIN(SurveyViewTest)
#include "tst_surveyview.moc"
