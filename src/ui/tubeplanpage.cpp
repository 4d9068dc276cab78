/*
 * Builds the Plan tab: a depths box over a chart with an east and a north value axis. draw() asks
 * tubePlan() for one path per chosen depth, draws each as a line with a ring on its last step, and
 * keeps in m_reach the largest east or north distance drawn. squareUp() sets symmetric ranges with
 * equal lengths per unit on both axes, and tick steps that fit the plot. It runs after each draw
 * and on every change of the plot area.
 */
#include "tubeplanpage.h"

#include "chartticks.h"

#include "report/plotpainter.h"
#include "survey/tubeviews.h"

#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

TubePlanPage::TubePlanPage(QWidget *parent) : TubePage(parent)
{
    m_page = new QWidget(parent);
    auto *layout = new QVBoxLayout(m_page);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Depths (m):"), m_page));
    m_depths = tubeDepthsBox(m_page, QStringLiteral("tubePlanDepths"));
    row->addWidget(m_depths, 1);
    layout->addLayout(row);
    // The chart view takes ownership of the chart.
    auto *chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignRight);
    m_chart = new QChartView(chart, m_page);
    m_chart->setObjectName(QStringLiteral("tubePlan"));
    m_chart->setMinimumHeight(tubeChartHeight);
    m_chart->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_chart, 1);
    m_east = new QValueAxis(chart);
    m_north = new QValueAxis(chart);
    for (QValueAxis *axis : {m_east, m_north}) {
        // Dynamic ticks: squareUp() anchors them at 0 and sets their interval.
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setLabelFormat(QStringLiteral("%g"));
    }
    chart->addAxis(m_east, Qt::AlignBottom);
    chart->addAxis(m_north, Qt::AlignLeft);
    // The plot area changes on resizes and as the labels' width changes; each change squares up
    // again.
    connect(chart, &QChart::plotAreaChanged, this, [this] { squareUp(); });
}

void TubePlanPage::draw(const TubeView &view)
{
    const TubeHistory &h = view.history;
    QChart *chart = m_chart->chart();
    // Clears the last draw's lines and rings.
    chart->removeAllSeries();
    const TubeSurveyResult *newest = h.newest();
    // The title takes the A+ azimuth from the newest survey only.
    const std::optional<double> azimuth = newest ? newest->azimuth : std::nullopt;
    chart->setTitle(QStringLiteral("Cumulative displacement seen from above, north up (A+ at %1)")
                        .arg(azimuth ? QStringLiteral("%1\u00B0").arg(*azimuth, 0, 'f', 0)
                                     : QStringLiteral("0\u00B0: no azimuth known")));
    m_east->setTitleText(QStringLiteral("east (%1)").arg(h.unit()));
    m_north->setTitleText(QStringLiteral("north (%1)").arg(h.unit()));
    // Four colours in turn: a fifth depth takes the first colour again.
    const QColor colors[] = {QColor(200, 30, 30), QColor(30, 90, 200), QColor(30, 150, 60), QColor(150, 60, 160)};
    // Reset so that the ranges follow only what this draw adds.
    m_reach = 0;
    const QList<PlanPath> paths = tubePlan(h, view.depths);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        auto *line = new QLineSeries;
        line->setName(QStringLiteral("%1 m").arg(paths[i].depth, 0, 'f', 1));
        line->setColor(colors[i % 4]);
        line->setPointsVisible(true);
        for (const PlanStep &s : paths[i].steps) {
            line->append(s.at.east, s.at.north);
            m_reach = std::max({m_reach, std::abs(s.at.east), std::abs(s.at.north)});
        }
        chart->addSeries(line);
        line->attachAxis(m_east);
        line->attachAxis(m_north);
        // Where it is now: a ring on the newest survey's place.
        if (!paths[i].steps.isEmpty()) {
            auto *now = new QScatterSeries;
            // Unnamed, and its legend marker is hidden below, so the ring adds no legend entry.
            now->setName(QString());
            now->setMarkerSize(12);
            now->setColor(Qt::transparent);
            now->setBorderColor(colors[i % 4]);
            now->setPen(QPen(colors[i % 4], 2));
            now->append(paths[i].steps.last().at.east, paths[i].steps.last().at.north);
            chart->addSeries(now);
            now->attachAxis(m_east);
            now->attachAxis(m_north);
            for (QLegendMarker *m : chart->legend()->markers(now))
                m->setVisible(false);
        }
    }
    // Nothing drawn, or everything at the origin: a reach of 1 keeps the ranges from being empty.
    if (m_reach <= 0)
        m_reach = 1;
    squareUp();
}

// The same length for a millimetre east and north: the shorter side of the
// plot gets the reach on both sides of the origin, the longer side more.
void TubePlanPage::squareUp()
{
    const QRectF area = m_chart->chart()->plotArea();
    // At least 1, so that a plot not yet laid out gives no division by zero.
    const double w = std::max(area.width(), 1.0), ht = std::max(area.height(), 1.0);
    const double reach = m_reach * 1.1;
    // For example, a reach of 10 becomes 11; on a plot 600 wide and 300 high, east spans ±22 and
    // north ±11, both 22/600 per pixel.
    const double east = reach * std::max(1.0, w / ht), north = reach * std::max(1.0, ht / w);
    // Within a percent is kept: the labels' own width moves the plot's edge a little.
    if (std::abs(m_east->max() - east) > 0.01 * east || std::abs(m_north->max() - north) > 0.01 * north) {
        m_east->setRange(-east, east);
        m_north->setRange(-north, north);
    }
    const QFontMetricsF fm(m_east->labelsFont());
    // The label at the far left is assumed the widest; it is formatted as the axis formats it.
    const double widest = fm.horizontalAdvance(QString::asprintf("%g", -east));
    for (QValueAxis *axis : {m_east, m_north}) {
        const bool across = axis == m_east;
        // The intervals are the count of ticks that fit along that side, less one; niceStep() is
        // asked for at least 2.
        const int intervals = ticksThatFit(across ? w : ht, across ? widest : fm.height(), 9) - 1;
        const double step = niceStep(-axis->max(), axis->max(), std::max(2, intervals));
        // Set only when it changes, anchored at 0 so that a tick falls on the origin.
        if (axis->tickInterval() != step) {
            axis->setTickAnchor(0);
            axis->setTickInterval(step);
        }
    }
}
