/*
 * Draws the A and B checksums of each shown survey of a tube against depth, but only when the tube
 * uses the pairs reduction; otherwise the plot stays empty under a title that says so. draw walks
 * the history's surveys in order and colours each one by its position among the shown surveys. It
 * then hides all but the last legend entries.
 */
#include "tubechecksumpage.h"

#include "depthchart.h"

#include "report/tubereport.h"

#include <QChart>
#include <QLegend>
#include <QLegendMarker>

namespace {

// The surveys the legend names (each twice: A and B), the newest.
constexpr qsizetype legendSurveys = 3;

} // namespace

TubeChecksumPage::TubeChecksumPage(QWidget *parent) : TubePage(parent)
{
    // The chart is parented to the page's parent widget, and widget() returns it as the page's
    // content.
    m_chart = new DepthChart(parent);
    m_chart->setObjectName(QStringLiteral("tubeChecksums"));
    m_chart->setMinimumHeight(tubeChartHeight);
    m_chart->chart()->legend()->setAlignment(Qt::AlignRight);
    // The newest first, at the top.
    m_chart->chart()->legend()->setReverseMarkers(true);
}

QWidget *TubeChecksumPage::widget() const
{
    return m_chart;
}

void TubeChecksumPage::draw(const TubeView &view)
{
    const TubeHistory &h = view.history;
    DepthPlot sums;
    sums.title = usable(h.settings) ? QStringLiteral("Checksums") : QStringLiteral("Checksums (with the pairs reduction)");
    sums.valueLabel = QStringLiteral("reading units");
    if (usable(h.settings)) {
        const qsizetype count = view.shown.size();
        qsizetype i = 0;
        for (const TubeSurveyResult &r : h.surveys) {
            if (!view.shown.contains(r.id))
                continue;
            for (int c = 0; c < 2; ++c) {
                PlotSeries s{QStringLiteral("%1 (%2) %3")
                                 .arg(c ? QStringLiteral("B") : QStringLiteral("A"),
                                      c ? QStringLiteral("S2+S4") : QStringLiteral("S1+S3"), tubeLegendName(r, h)),
                             tubeCurveColor(i, count),
                             {}};
                s.dashed = c == 1;
                // i counts only the shown surveys, so the last shown one, where i == count - 1, is
                // drawn bold.
                s.bold = i == count - 1;
                for (const TubeDepth &d : r.depths)
                    if (d.checksum[c]) {
                        s.points << QPointF(*d.checksum[c], d.depth);
                        sums.deepest = std::max(sums.deepest, d.depth);
                    }
                sums.series << s;
            }
            ++i;
        }
    }
    m_chart->setPlot(sums);
    const auto markers = m_chart->chart()->legend()->markers();
    const qsizetype curves = sums.series.size();
    // Each survey adds two series, so only the last 2 × 3 = 6 markers stay visible; with 10
    // series, markers 0 to 3 are hidden.
    for (qsizetype k = 0; k < curves && k < markers.size(); ++k)
        markers[k]->setVisible(k >= curves - 2 * legendSurveys);
}
