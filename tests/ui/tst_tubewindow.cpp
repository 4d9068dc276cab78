// The "Tube" window with real widgets on an archive of its own: the history
// drawn and tabled with its states, "Last 5" and "All", settings edited in
// place (and a bad one refused), a survey left out; opened from the Surveys
// window, whose grid shows the state.
//
// With MARVOLEX_SCREENSHOTS=FOLDER the window is also saved there as PNG
// (run with QT_SCALE_FACTOR=2 for the scaled look).

#include "archiveresults.h"
#include "recordingoperator.h"

#include "../survey/surveymaker.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"
#include "ui/depthchart.h"
#include "ui/surveyopener.h"
#include "ui/surveyswindow.h"
#include "ui/surveyview.h"
#include "ui/tubewindow.h"

#include <QAbstractItemModel>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Seven surveys of a 10 m tube a week apart; at 5.0 m the tube shears by 100
// more reading units on A every survey. K 1000 and half-metre steps: a unit
// is 0.5 mm, so the newest has moved 300 mm there.
QList<Survey> shearingTube()
{
    QList<Survey> surveys;
    for (int n = 0; n < 7; ++n) {
        Survey s = makeSurvey("0100", "0", "2", [n](double depth) {
            std::array<int, 8> v = bentTube(depth);
            if (std::abs(depth - 5.0) < 0.01)
                v[0] += 100 * n;
            return v;
        });
        s.header.fields[size_t(BlockHeader::date)] =
            QDate(2024, 3, 1).addDays(7 * n).toString(QStringLiteral("ddMMyy")).toLatin1();
        surveys << s;
    }
    return surveys;
}

int seriesCount(DepthChart *chart)
{
    return int(chart->chart()->series().size()) - 1; // the flag marks are one more
}

} // namespace

class TubeWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void historyDrawnAndTabled();
    void lastFiveAndAll();
    void settingsEditedInPlace();
    void surveyLeftOut();
    void openedFromTheSurveysWindow();
    void openedFromTheSurveyWindow();
    void longHistoryOpensOnTheNewest();
    void escapeCloses();
    void deviationAndPlan();
    void correctionsSetFromTheTab();
    void checksumLegendNamesAxisAndSurvey();
    void screenshotsOfEveryTab();

private:
    TubeWindow *w() const { return m_window; }
    TubeWindow *open()
    {
        m_window = openTubeWindow(*m_archive, m_ids.last(), &m_op, nullptr);
        return m_window;
    }
    template<typename T = QWidget>
    T *child(const char *name) const
    {
        T *w = m_window->findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning("no %s", name);
        return w;
    }
    void type(const char *box, const QString &text)
    {
        auto *edit = child<QLineEdit>(box);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QString stateAt(int row) const { return child<QTableWidget>("tubeTable")->item(row, 7)->text(); }
    TubeSettings stored() const
    {
        Archive other;
        other.open(m_archive->path());
        return TubeSettingsStore(other).tubeSettings(m_tube).value_or(TubeSettings{});
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Archive> m_archive;
    RecordingOperator m_op;
    TubeKey m_tube;
    QList<qint64> m_ids;
    QPointer<TubeWindow> m_window;
};

void TubeWindowTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_archive = std::make_unique<Archive>();
    ARCHIVE_VERIFY(m_archive->open(m_dir->filePath(QStringLiteral("surveys.sqlite"))));
    m_ids.clear();
    const QList<Survey> surveys = shearingTube();
    for (const Survey &s : surveys)
        m_ids << SurveyStore(*m_archive).store(s)->id;
    m_tube = TubeKey::of(surveys.first());
    QVERIFY(TubeSettingsStore(*m_archive).setTubeSettings(m_tube, {{QStringLiteral("k"), QStringLiteral("1000")},
                                                {QStringLiteral("alert"), QStringLiteral("250")},
                                                {QStringLiteral("alarm"), QStringLiteral("1000")}}));
    QVERIFY(TubeSettingsStore(*m_archive).setBaseline(m_ids.first()));
}

void TubeWindowTest::cleanup()
{
    delete m_window;
    m_archive.reset();
}

void TubeWindowTest::historyDrawnAndTabled()
{
    TubeWindow *w = open();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Tube"));
    auto *table = child<QTableWidget>("tubeTable");
    QCOMPARE(table->rowCount(), 7);
    QCOMPARE(stateAt(0), QStringLiteral("normal"));
    QCOMPARE(stateAt(6), QStringLiteral("ALERT: 300.0 mm at 5.0 m (alert level 250.0 mm)"));
    QCOMPARE(table->item(6, 2)->text(), QStringLiteral("300.00"));
    QCOMPARE(table->item(6, 3)->text(), QStringLiteral("5.0"));
    QVERIFY(table->item(0, 0)->text().contains(QStringLiteral("baseline")));
    QVERIFY(child<QLabel>("tubeState")->text().contains(stateAt(6)));
    // Each page is drawn when it is turned to.
    auto *tabs = child<QTabWidget>("tubeTabs");
    for (const char *name : {"tubeProfileA", "tubeProfileB", "tubeProfileR"}) {
        if (QLatin1String(name) == QLatin1String("tubeProfileR")) {
            QCOMPARE(seriesCount(child<DepthChart>(name)), -1); // not drawn yet
            tabs->setCurrentWidget(child(name));
        }
        // The resultant has the alert and alarm levels as lines besides.
        QCOMPARE(seriesCount(child<DepthChart>(name)), QLatin1String(name) == QLatin1String("tubeProfileR") ? 9 : 7);
    }
    const auto levels = child<DepthChart>("tubeProfileR")->chart()->series();
    QCOMPARE(levels[7]->name(), QStringLiteral("alert 250.0 mm"));
    QCOMPARE(levels[8]->name(), QStringLiteral("alarm 1000.0 mm"));
    QCOMPARE(qobject_cast<QLineSeries *>(levels[8])->points().first().x(), 1000.0);
    // Oldest light, newest dark.
    const auto series = child<DepthChart>("tubeProfileA")->chart()->series();
    QVERIFY(qobject_cast<QLineSeries *>(series.first())->color().lightness()
            > qobject_cast<QLineSeries *>(series[6])->color().lightness());
    QCOMPARE(w->timeDepths(), (QList<double>{5.0, 0.5}));
    QVERIFY(!tabs->isTabEnabled(tabs->indexOf(child("tubeChecksums")))); // single reduction
    // The incremental profile of the newest survey spikes at the shear.
    auto *inc = child<DepthChart>("tubeIncremental");
    tabs->setCurrentWidget(inc->parentWidget());
    const auto a = qobject_cast<QLineSeries *>(inc->chart()->series().first())->points();
    double spike = 0, at = 0;
    for (const QPointF &p : a)
        if (std::abs(p.x()) > std::abs(spike)) {
            spike = p.x();
            at = p.y();
        }
    QCOMPARE(spike, 300.0);
    QCOMPARE(at, 5.0);

    if (const QString shots = qEnvironmentVariable("MARVOLEX_SCREENSHOTS"); !shots.isEmpty()) {
        w->resize(1300, 760);
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
        tabs->setCurrentIndex(0);
        w->grab().save(QDir(shots).filePath(QStringLiteral("tube-window-scale%1.png").arg(scale)));
        tabs->setCurrentIndex(tabs->indexOf(child("tubeTimeHistory")->parentWidget()));
        w->grab().save(QDir(shots).filePath(QStringLiteral("tube-window-time-scale%1.png").arg(scale)));
    }
}

void TubeWindowTest::lastFiveAndAll()
{
    TubeWindow *w = open();
    QTest::mouseClick(child<QPushButton>("tubeLast5"), Qt::LeftButton);
    QCOMPARE(w->shownSurveys(), m_ids.mid(2));
    QCOMPARE(seriesCount(child<DepthChart>("tubeProfileA")), 5);
    auto *list = child<QListWidget>("tubeSurveyList");
    QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
    QTest::mouseClick(child<QPushButton>("tubeAll"), Qt::LeftButton);
    QCOMPARE(w->shownSurveys(), m_ids);
    list->item(3)->setCheckState(Qt::Unchecked);
    QCOMPARE(w->shownSurveys().size(), 6);
    QVERIFY(!w->shownSurveys().contains(m_ids[3]));
    QCOMPARE(seriesCount(child<DepthChart>("tubeProfileB")), 6);
}

void TubeWindowTest::settingsEditedInPlace()
{
    TubeWindow *w = open();
    QCOMPARE(child<QLineEdit>("tubeSetting_k")->text(), QStringLiteral("1000"));
    type("tubeSetting_alarm", QStringLiteral("280"));
    QCOMPARE(stateAt(6), QStringLiteral("ALARM: 300.0 mm at 5.0 m (alarm level 280.0 mm)"));
    QCOMPARE(stored().alarm, 280.0);

    // A value that does not read: said in the window, the box shows what holds, nothing stored.
    type("tubeSetting_alarm", QStringLiteral("lots"));
    QVERIFY(child<QLabel>("tubeStatus")->text().contains(QStringLiteral("alarm must be a number")));
    QCOMPARE(child<QLineEdit>("tubeSetting_alarm")->text(), QStringLiteral("280"));
    QCOMPARE(stored().alarm, 280.0);
    // An alert level above the alarm level: refused with the reason, nothing stored.
    type("tubeSetting_alert", QStringLiteral("300"));
    QVERIFY2(child<QLabel>("tubeStatus")->text().contains(QStringLiteral("alert level 300 is above the alarm level 280")),
             qPrintable(child<QLabel>("tubeStatus")->text()));
    QCOMPARE(child<QLineEdit>("tubeSetting_alert")->text(), QStringLiteral("250"));
    QCOMPARE(stored().alert, 250.0);
    // Every box has its unit beside it.
    QCOMPARE(child<QLabel>("tubeUnit_alarm")->text(), QStringLiteral("mm"));
    QCOMPARE(child<QLabel>("tubeUnit_rate-alert")->text(), QStringLiteral("mm/day"));
    QCOMPARE(child<QLabel>("tubeUnit_stable")->text(), QStringLiteral("m"));
    // A time-history depth never measured is refused, naming the nearest.
    auto *depths = child<QLineEdit>("tubeTimeDepths");
    depths->setText(QStringLiteral("5.0 2.2"));
    emit depths->editingFinished();
    QVERIFY2(child<QLabel>("tubeStatus")->text().contains(QStringLiteral("no survey was read at 2.2 m: the nearest depth "
                                                                        "measured is 2.0 m")),
             qPrintable(child<QLabel>("tubeStatus")->text()));

    // K cleared: reading units.
    type("tubeSetting_k", QString());
    QCOMPARE(child<QTableWidget>("tubeTable")->item(6, 2)->text(), QStringLiteral("600.0"));
    QCOMPARE(stored().probeConstant, std::nullopt);
    QCOMPARE(child<QLabel>("tubeUnit_alarm")->text(), QStringLiteral("reading units"));

    auto *reduction = child<QComboBox>("tubeSetting_reduction");
    reduction->setCurrentIndex(1);
    emit reduction->activated(1);
    QCOMPARE(stored().reduction, Reduction::Pairs);
    auto *tabs = child<QTabWidget>("tubeTabs");
    QVERIFY(tabs->isTabEnabled(tabs->indexOf(child("tubeChecksums"))));
    tabs->setCurrentWidget(child("tubeChecksums"));
    QCOMPARE(seriesCount(child<DepthChart>("tubeChecksums")), 14); // S1+S3 and S2+S4 of each
    QCOMPARE(w->history().settings.reduction, Reduction::Pairs);
    QVERIFY(m_op.alerts.isEmpty());
}

void TubeWindowTest::surveyLeftOut()
{
    TubeWindow *w = open();
    auto *table = child<QTableWidget>("tubeTable");
    table->selectRow(6);
    QTest::mouseClick(child<QPushButton>("tubeExcludeButton"), Qt::LeftButton);
    QCOMPARE(stateAt(6), QStringLiteral("excluded"));
    QCOMPARE(w->history().newest()->id, m_ids[5]);
    QCOMPARE(stored().excluded, QSet<qint64>{m_ids[6]});
    QCOMPARE(seriesCount(child<DepthChart>("tubeProfileA")), 6);
    table->selectRow(6);
    QTest::mouseClick(child<QPushButton>("tubeExcludeButton"), Qt::LeftButton);
    QVERIFY(stored().excluded.isEmpty());
    QCOMPARE(w->history().newest()->id, m_ids[6]);
}

void TubeWindowTest::openedFromTheSurveysWindow()
{
    SurveysWindow surveys(*m_archive, m_op);
    surveys.show();
    auto *grid = surveys.findChild<QTableView *>(QStringLiteral("surveysGrid"));
    QAbstractItemModel *model = grid->model();
    const int state = model->columnCount() - 1;
    QCOMPARE(model->headerData(state, Qt::Horizontal).toString(), QStringLiteral("State"));
    QCOMPARE(model->index(0, 0).data().toLongLong(), m_ids.last()); // newest first
    QCOMPARE(model->index(0, state).data().toString(),
             QStringLiteral("ALERT: 300.0 mm at 5.0 m (alert level 250.0 mm)"));
    QCOMPARE(model->index(6, state).data().toString(), QStringLiteral("normal"));
    if (const QString shots = qEnvironmentVariable("MARVOLEX_SCREENSHOTS"); !shots.isEmpty())
        surveys.grab().save(QDir(shots).filePath(QStringLiteral("surveys-window-state.png")));
    QVERIFY(surveys.selectId(m_ids[2]));
    QCOMPARE(surveys.selectedId(), m_ids[2]);
    QTest::mouseClick(surveys.findChild<QPushButton *>(QStringLiteral("tubeButton")), Qt::LeftButton);
    auto *tube = surveys.findChild<TubeWindow *>();
    QVERIFY(tube);
    QCOMPARE(tube->history().surveys.size(), 7);
    delete tube;
}

void TubeWindowTest::openedFromTheSurveyWindow()
{
    std::unique_ptr<SurveyView> view(openArchivedSurvey(*m_archive, m_ids[3], m_op, nullptr));
    QVERIFY(view);
    auto *button = view->findChild<QPushButton *>(QStringLiteral("openTubeButton"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    auto *tube = view->findChild<TubeWindow *>();
    QVERIFY(tube);
    QCOMPARE(tube->history().surveys.size(), 7);
    // A survey from a file, not in the archive, has no tube to show.
    std::unique_ptr<SurveyView> loose(openSurveyView(shearingTube().first(), m_archive.get(), 0, nullptr));
    QVERIFY(!loose->findChild<QPushButton *>(QStringLiteral("openTubeButton")));
}

// More than 20 surveys: the newest 20 are drawn, "All" draws every one.
void TubeWindowTest::longHistoryOpensOnTheNewest()
{
    for (int n = 7; n < 25; ++n) {
        Survey s = shearingTube().first();
        s.header.fields[size_t(BlockHeader::date)] =
            QDate(2024, 3, 1).addDays(7 * n).toString(QStringLiteral("ddMMyy")).toLatin1();
        m_ids << SurveyStore(*m_archive).store(s)->id;
    }
    TubeWindow *w = open();
    QCOMPARE(w->shownSurveys(), m_ids.mid(5));
    QCOMPARE(seriesCount(child<DepthChart>("tubeProfileA")), 20);
    QVERIFY(child<QLabel>("tubeStatus")->text().contains(QStringLiteral("20 of 25")));
    QTest::mouseClick(child<QPushButton>("tubeAll"), Qt::LeftButton);
    QCOMPARE(seriesCount(child<DepthChart>("tubeProfileA")), 25);
}

// Esc closes the Tube window as it closes the Surveys and Survey windows
// (the window deletes itself on closing).
void TubeWindowTest::escapeCloses()
{
    TubeWindow *w = open();
    QVERIFY(w->isVisible());
    QTest::keyClick(w, Qt::Key_Escape);
    QTRY_VERIFY(m_window.isNull() || !m_window->isVisible());
}

// The casing's shape of the newest survey less the baseline's is its
// movement: 300 mm at the top (the shear at 5.0 m, from the bottom). The
// plan turns it by the header's A+ azimuth of 45 degrees: east and north
// 300 / sqrt(2) each; each step of the path is one survey.
void TubeWindowTest::deviationAndPlan()
{
    open();
    auto *tabs = child<QTabWidget>("tubeTabs");
    auto *deviation = child<DepthChart>("tubeDeviation");
    tabs->setCurrentWidget(deviation->parentWidget());
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Deviation"));
    const auto series = deviation->chart()->series();
    QCOMPARE(seriesCount(deviation), 4); // A and B of the survey, then of the baseline
    QCOMPARE(series[0]->name(), QStringLiteral("A survey %1").arg(m_ids.last()));
    QCOMPARE(series[2]->name(), QStringLiteral("A baseline %1").arg(m_ids.first()));
    auto topOf = [](QAbstractSeries *s) {
        const auto points = qobject_cast<QLineSeries *>(s)->points();
        return points.last(); // deepest first: the top is last
    };
    QCOMPARE(topOf(series[0]).y(), 0.5);
    QCOMPARE(topOf(series[0]).x() - topOf(series[2]).x(), 300.0);
    QCOMPARE(topOf(series[1]).x() - topOf(series[3]).x(), 0.0);

    auto *plan = child<QChartView>("tubePlan");
    tabs->setCurrentWidget(plan->parentWidget());
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Plan"));
    auto *path = qobject_cast<QLineSeries *>(plan->chart()->series().first());
    QCOMPARE(path->name(), QStringLiteral("5.0 m"));
    QCOMPARE(path->count(), 7);
    QCOMPARE(path->at(0), QPointF(0, 0)); // the baseline
    for (int i = 1; i < 7; ++i) {
        QVERIFY(std::abs(path->at(i).x() - 50 * i / std::sqrt(2.0)) < 1e-9);
        QVERIFY(std::abs(path->at(i).y() - 50 * i / std::sqrt(2.0)) < 1e-9);
    }
    // One depth typed on the plan: the time history takes it too.
    auto *depths = child<QLineEdit>("tubePlanDepths");
    depths->setText(QStringLiteral("0.5"));
    emit depths->editingFinished();
    QCOMPARE(w()->timeDepths(), QList<double>{0.5});
    QCOMPARE(child<QLineEdit>("tubeTimeDepths")->text(), QStringLiteral("0.5"));
    path = qobject_cast<QLineSeries *>(plan->chart()->series().first());
    QCOMPARE(path->name(), QStringLiteral("0.5 m"));
    QVERIFY(std::abs(path->at(6).x() - 300 / std::sqrt(2.0)) < 1e-9);
}

// A tube of its own with a curvy casing (short waves, so that the four
// terms can be told apart over the stable range) read twice, the second time
// with a probe 1 % too sensitive: over the stable range 0.5-10.0 m the fit
// finds sensitivity 1.00 % on A, significant (bold); its box sets `correct`
// in the archive, the history takes it off, and d after is far smaller than
// before. "auto" is stored as such. Without a stable range nothing can be
// set, and the tab says why.
void TubeWindowTest::correctionsSetFromTheTab()
{
    const auto curvy = [](double gain) {
        return [gain](double d) {
            const double a = 3000 * std::sin(d / 0.9) + 1500 * std::cos(d / 2.3) - 500;
            const double b = 2500 * std::cos(d / 0.7) + 1200 * std::sin(d / 1.9) + 300;
            const int ra = int(std::lround(std::lround(a) * gain)), rb = int(std::lround(std::lround(b) * gain));
            return std::array<int, 8>{ra, rb, -ra, -rb, 0, 0, 0, 0};
        };
    };
    qint64 id = 0;
    for (int n = 0; n < 2; ++n) {
        Survey s = makeSurvey("0100", "0", "2", curvy(n ? 1.01 : 1.0));
        s.header.fields[size_t(BlockHeader::tubeNo)] = "I-08";
        s.header.fields[size_t(BlockHeader::date)] = n ? "080324" : "010324";
        id = SurveyStore(*m_archive).store(s)->id;
    }
    m_tube = TubeKey::of(*SurveyStore(*m_archive).load(id));
    QVERIFY(TubeSettingsStore(*m_archive).setTubeSettings(m_tube, {{QStringLiteral("k"), QStringLiteral("1000")}}));
    m_window = openTubeWindow(*m_archive, id, &m_op, nullptr);
    auto *tabs = child<QTabWidget>("tubeTabs");
    auto *chart = child<DepthChart>("tubeCorrections");
    tabs->setCurrentWidget(chart->parentWidget());
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Corrections"));
    QCOMPARE(child<QComboBox>("tubeCorrectionsSurvey")->currentData().toLongLong(), id);
    QVERIFY2(child<QLabel>("tubeCorrectionsNote")->text().contains(QStringLiteral("no stable range")),
             qPrintable(child<QLabel>("tubeCorrectionsNote")->text()));
    QVERIFY(!child<QCheckBox>("tubeCorrect_sensitivity")->isEnabled());

    type("tubeSetting_stable", QStringLiteral("0.5-10.0"));
    auto *sensitivityA = child<QLabel>("tubeTermA_sensitivity");
    QVERIFY2(std::abs(sensitivityA->text().section(u' ', 0, 0).toDouble() - 1.0) < 0.02, qPrintable(sensitivityA->text()));
    QVERIFY(sensitivityA->text().contains(QStringLiteral(" % \u00B1 ")));
    QVERIFY(sensitivityA->font().bold());
    QVERIFY(child<QCheckBox>("tubeCorrect_bias")->isChecked());
    QVERIFY(!child<QCheckBox>("tubeCorrect_bias")->isEnabled());

    auto rms = [chart](int series) {
        double sum = 0;
        const auto points = qobject_cast<QLineSeries *>(chart->chart()->series()[series])->points();
        for (const QPointF &p : points)
            sum += p.x() * p.x();
        return std::sqrt(sum / points.size());
    };
    const double before = rms(0); // A before: as measured
    QTest::mouseClick(child<QCheckBox>("tubeCorrect_sensitivity"), Qt::LeftButton);
    QCOMPARE(stored().corrections.value(id), (CorrectionRequest{termBit(ErrorTerm::Sensitivity), false}));
    QVERIFY2(child<QLabel>("tubeStatus")->text().contains(QStringLiteral("sensitivity corrected")),
             qPrintable(child<QLabel>("tubeStatus")->text()));
    QVERIFY(child<QCheckBox>("tubeCorrect_sensitivity")->isChecked());
    QVERIFY(child<QTableWidget>("tubeTable")->item(1, 8)->text().contains(QStringLiteral("sensitivity A")));
    QVERIFY2(rms(1) < before / 5, qPrintable(QStringLiteral("%1 %2").arg(rms(1)).arg(before)));

    QTest::mouseClick(child<QCheckBox>("tubeCorrect_auto"), Qt::LeftButton);
    QCOMPARE(stored().corrections.value(id), (CorrectionRequest{0, true}));
    QVERIFY(!child<QCheckBox>("tubeCorrect_rotation")->isEnabled());
    // Sensitivity is what auto found.
    QVERIFY(child<QCheckBox>("tubeCorrect_sensitivity")->isChecked());
    QVERIFY(m_op.alerts.isEmpty());
}

// Pairs: the legend names each curve's axis and survey, in words.
void TubeWindowTest::checksumLegendNamesAxisAndSurvey()
{
    open();
    auto *reduction = child<QComboBox>("tubeSetting_reduction");
    reduction->setCurrentIndex(1);
    emit reduction->activated(1);
    auto *tabs = child<QTabWidget>("tubeTabs");
    tabs->setCurrentWidget(child("tubeChecksums"));
    auto *chart = child<DepthChart>("tubeChecksums");
    const auto series = chart->chart()->series();
    QCOMPARE(series[0]->name(), QStringLiteral("A (S1+S3) 01/03/24"));
    QCOMPARE(series[13]->name(), QStringLiteral("B (S2+S4) 12/04/24"));
    // The newest three surveys are named, A and B each; older ones are drawn unnamed.
    const auto markers = chart->chart()->legend()->markers();
    auto named = [&markers] {
        int n = 0;
        for (int k = 0; k < 14; ++k)
            n += markers[k]->isVisible() ? 1 : 0;
        return n;
    };
    // Once the legend is laid out.
    QTRY_COMPARE(named(), 6);
    QVERIFY(!markers[0]->isVisible());
    QCOMPARE(markers[13]->label(), series[13]->name());
}

// With MARVOLEX_SCREENSHOTS=FOLDER every tab of the window saved there as
// PNG, on MARVOLEX_SCREENSHOT_ARCHIVE (an archive and a survey id as
// PATH#ID, and the survey the Corrections tab shows as PATH#ID#SURVEY) when
// given, else on this test's tube.
void TubeWindowTest::screenshotsOfEveryTab()
{
    const QString shots = qEnvironmentVariable("MARVOLEX_SCREENSHOTS");
    if (shots.isEmpty())
        QSKIP("MARVOLEX_SCREENSHOTS not set");
    Archive demo;
    const QStringList given = qEnvironmentVariable("MARVOLEX_SCREENSHOT_ARCHIVE").split(u'#');
    if (given.size() >= 2) {
        ARCHIVE_VERIFY(demo.open(given[0]));
        m_window = openTubeWindow(demo, given[1].toLongLong(), &m_op, nullptr);
    } else {
        open();
    }
    QVERIFY(m_window);
    if (given.size() == 3) {
        auto *chooser = child<QComboBox>("tubeCorrectionsSurvey");
        child<QTabWidget>("tubeTabs")->setCurrentWidget(child("tubeCorrections")->parentWidget());
        chooser->setCurrentIndex(chooser->findData(given[2].toLongLong()));
    }
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    auto *tabs = child<QTabWidget>("tubeTabs");
    m_window->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabEnabled(i))
            continue;
        tabs->setCurrentIndex(i);
        // The charts lay out (and fit their labels) on posted events, a
        // level of widgets at a time.
        for (int round = 0; round < 12; ++round)
            QCoreApplication::processEvents();
        const QString name = tabs->tabText(i).toLower().replace(u' ', u'-');
        QVERIFY(m_window->grab().save(QDir(shots).filePath(QStringLiteral("tube-%1-scale%2.png").arg(name, scale))));
        // A screen too small scrolls the content: all of it as well.
        auto *area = child<QScrollArea>("tubeScroll");
        if (area->widget()->height() > area->viewport()->height())
            QVERIFY(area->widget()->grab().save(
                QDir(shots).filePath(QStringLiteral("tube-%1-scale%2-whole.png").arg(name, scale))));
    }
    delete m_window;
}

QTEST_MAIN(TubeWindowTest)
#include "tst_tubewindow.moc"
