/*
 * Builds the Deviation tab: a survey chooser over a depth chart. draw() plots the casing shape of
 * the chosen survey and, dashed, the baseline's shape, each as cumulative deviation on A and B
 * against depth, as computed by casingDeviation() from the survey's readings and the tube's
 * settings. Choosing a survey emits changed() so that the window draws again.
 */
#include "tubedeviationpage.h"

#include "depthchart.h"

#include "survey/tubeviews.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TubeDeviationPage::TubeDeviationPage(QWidget *parent) : TubePage(parent)
{
    m_page = new QWidget(parent);
    auto *layout = new QVBoxLayout(m_page);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Survey:"), m_page));
    m_survey = new QComboBox(m_page);
    m_survey->setObjectName(QStringLiteral("tubeDeviationSurvey"));
    row->addWidget(m_survey, 1);
    layout->addLayout(row);
    m_chart = new DepthChart(m_page);
    m_chart->setObjectName(QStringLiteral("tubeDeviation"));
    m_chart->setMinimumHeight(tubeChartHeight);
    layout->addWidget(m_chart, 1);
    // The chooser is filled with its signals blocked, so only a user's choice emits this.
    connect(m_survey, &QComboBox::currentIndexChanged, this, &TubePage::changed);
}

void TubeDeviationPage::draw(const TubeView &view)
{
    const TubeHistory &h = view.history;
    fillTubeSurveyChooser(m_survey, h);
    const qint64 chosen = m_survey->currentData().toLongLong();
    DepthPlot plot;
    plot.title = QStringLiteral("Casing deviation from the %1 end")
                     .arg(h.settings.fixedEnd == FixedEnd::Top ? QStringLiteral("top") : QStringLiteral("bottom"));
    // Starts from the history's flag; each shape drawn overwrites it, so the last one drawn (the
    // baseline, when there is one) decides the axis label.
    bool millimetres = h.millimetres;
    // The survey chosen, then the baseline's shape dashed (unless it is the one chosen).
    QList<std::pair<qint64, bool>> drawn{{chosen, false}};
    // The baseline is added only when there is one and it is not the survey chosen.
    if (h.baselineId && *h.baselineId != chosen)
        drawn.append({*h.baselineId, true});
    for (const auto &[id, dashed] : drawn) {
        // A linear search of the view's surveys; an id not among them is skipped and draws
        // nothing.
        const TubeSurvey *t = nullptr;
        for (const TubeSurvey &s : view.surveys)
            if (s.id == id)
                t = &s;
        if (!t)
            continue;
        const CasingShape shape = casingDeviation(t->survey, h.settings);
        millimetres = shape.millimetres;
        for (int c = 0; c < 2; ++c) {
            // For example "A survey 7" or "B baseline 1".
            PlotSeries s{QStringLiteral("%1 %2").arg(c ? QStringLiteral("B") : QStringLiteral("A"),
                                                    dashed ? QStringLiteral("baseline %1").arg(id)
                                                           : QStringLiteral("survey %1").arg(id)),
                         dashed ? channelColor(c).lighter(150) : channelColor(c),
                         {}};
            s.dashed = dashed;
            // Value across, depth down.
            for (const DeviationDepth &d : shape.depths) {
                s.points << QPointF(d.cumulative[c], d.depth);
                plot.deepest = std::max(plot.deepest, d.depth);
            }
            plot.series << s;
        }
    }
    plot.valueLabel = QStringLiteral("cumulative deviation (%1)")
                          .arg(millimetres ? QStringLiteral("mm") : QStringLiteral("reading units"));
    m_chart->setPlot(plot);
}
