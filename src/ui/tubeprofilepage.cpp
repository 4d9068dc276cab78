#include "tubeprofilepage.h"

#include "depthchart.h"

#include "report/tubereport.h"

#include <QChart>
#include <QHBoxLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QSet>

#include <tuple>

namespace {

// The profile of every survey not excluded: the cumulative A (0), B (1) or
// resultant (2).
DepthPlot profilePlot(const TubeHistory &h, int which)
{
    if (which < 2)
        return tubeProfilePlot(h, which);
    DepthPlot plot = tubeProfilePlot(h, 0);
    plot.title = QStringLiteral("Cumulative resultant");
    qsizetype i = 0;
    for (const TubeSurveyResult &r : h.surveys) {
        if (r.excluded)
            continue;
        QList<QPointF> &points = plot.series[i++].points;
        points.clear();
        for (const TubeDepth &d : r.depths)
            points << QPointF(d.resultant, d.depth);
    }
    return plot;
}

// The legend's most: the newest dozen (and the levels).
constexpr int legendCurves = 12;

} // namespace

TubeProfilePage::TubeProfilePage(Kind kind, QWidget *parent) : TubePage(parent), m_kind(kind)
{
    if (kind == Resultant) {
        m_chart[0] = new DepthChart(parent);
        m_chart[0]->setObjectName(QStringLiteral("tubeProfileR"));
        m_chart[0]->setMinimumHeight(tubeChartHeight);
        m_chart[0]->chart()->legend()->setAlignment(Qt::AlignRight);
        m_chart[0]->chart()->legend()->setReverseMarkers(true); // the newest (and the levels) at the top
        m_page = m_chart[0];
        return;
    }
    m_page = new QWidget(parent);
    auto *layout = new QHBoxLayout(m_page);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        m_chart[i] = new DepthChart(m_page);
        m_chart[i]->setObjectName(i ? QStringLiteral("tubeProfileB") : QStringLiteral("tubeProfileA"));
        m_chart[i]->setMinimumHeight(tubeChartHeight);
        m_chart[i]->chart()->legend()->setAlignment(Qt::AlignRight);
        // The newest at the top: the dozen named, older ones below unnamed.
        m_chart[i]->chart()->legend()->setReverseMarkers(true);
        layout->addWidget(m_chart[i]);
    }
    // The dates once, beside B: the same surveys in the same colours on both.
    m_chart[0]->chart()->legend()->hide();
}

QString TubeProfilePage::caption() const
{
    return m_kind == Resultant ? QStringLiteral("Resultant") : QStringLiteral("A and B");
}

void TubeProfilePage::draw(const TubeView &view)
{
    if (m_kind == Resultant) {
        drawOne(2, view);
    } else {
        drawOne(0, view);
        drawOne(1, view);
    }
}

void TubeProfilePage::drawOne(int which, const TubeView &view)
{
    const TubeHistory &h = view.history;
    const QSet<qint64> shown(view.shown.begin(), view.shown.end());
    // Only the surveys shown get curves; their colours keep their place in
    // the whole history, so a survey keeps its shade.
    DepthPlot plot = profilePlot(h, which);
    DepthPlot kept = plot;
    kept.series.clear();
    qsizetype i = 0;
    for (const TubeSurveyResult &r : h.surveys) {
        if (r.excluded)
            continue;
        if (shown.contains(r.id)) {
            kept.series << plot.series[i];
            kept.series.last().name = tubeLegendName(r, h); // short enough to be read whole
        }
        ++i;
    }
    const qsizetype curves = kept.series.size();
    // The levels as lines across the resultant, from the top to the deepest depth.
    if (which == 2)
        for (const auto &[level, name, colour] : {std::tuple{h.settings.alert, "alert", tubeAlertColor()},
                                                std::tuple{h.settings.alarm, "alarm", tubeAlarmColor()}})
            if (level) {
                PlotSeries s{QStringLiteral("%1 %2").arg(QLatin1String(name), tubeValueText(*level, h.millimetres)),
                             colour,
                             {QPointF(*level, 0), QPointF(*level, std::max(kept.deepest, 1.0))}};
                s.dashed = true;
                kept.series << s;
            }
    DepthChart *chart = m_chart[which == 2 ? 0 : which];
    chart->setPlot(kept);
    const auto markers = chart->chart()->legend()->markers();
    for (qsizetype k = 0; k < curves && k < markers.size(); ++k)
        markers[k]->setVisible(k >= curves - legendCurves);
}
