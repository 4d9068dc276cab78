/*
 * Builds the Incremental tab: a survey chooser over a depth chart. draw() plots the chosen
 * survey's incremental displacement on A and B against depth, and names in the title any bias
 * correction taken off. Choosing a survey emits changed() so that the window draws again.
 */
#include "tubeincrementalpage.h"

#include "depthchart.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TubeIncrementalPage::TubeIncrementalPage(QWidget *parent) : TubePage(parent)
{
    m_page = new QWidget(parent);
    auto *layout = new QVBoxLayout(m_page);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Survey:"), m_page));
    m_survey = new QComboBox(m_page);
    m_survey->setObjectName(QStringLiteral("tubeIncrementalSurvey"));
    row->addWidget(m_survey, 1);
    layout->addLayout(row);
    m_chart = new DepthChart(m_page);
    m_chart->setObjectName(QStringLiteral("tubeIncremental"));
    m_chart->setMinimumHeight(tubeChartHeight);
    layout->addWidget(m_chart, 1);
    connect(m_survey, &QComboBox::currentIndexChanged, this, &TubePage::changed);
}

void TubeIncrementalPage::draw(const TubeView &view)
{
    const TubeHistory &h = view.history;
    fillTubeSurveyChooser(m_survey, h);
    DepthPlot inc;
    inc.title = QStringLiteral("Incremental displacement");
    inc.valueLabel = h.unit();
    // When no result matches the chosen id, the chart gets the plot with its title and no series.
    if (const TubeSurveyResult *r = h.find(m_survey->currentData().toLongLong())) {
        for (int c = 0; c < 2; ++c) {
            PlotSeries s{c ? QStringLiteral("B") : QStringLiteral("A"), channelColor(c), {}};
            for (const TubeDepth &d : r->depths) {
                // Value across, depth down; deepest sets how far the depth axis reaches.
                s.points << QPointF(d.incremental[c], d.depth);
                inc.deepest = std::max(inc.deepest, d.depth);
            }
            inc.series << s;
        }
        // The bias values taken off are shown to three decimals.
        if (r->corrected)
            inc.title += QStringLiteral(" (bias correction A %1, B %2 taken off)")
                             .arg(r->correction[0], 0, 'f', 3)
                             .arg(r->correction[1], 0, 'f', 3);
    }
    m_chart->setPlot(inc);
}
