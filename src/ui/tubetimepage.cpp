/*
 * Builds the time-history tab: a depths box above a chart of cumulative resultant against survey
 * date, with one line series per chosen depth and dashed lines for the alert and alarm levels. The
 * constructor lays out the widgets once. Each draw() call empties the chart and builds its axes
 * and series again from the view's history and depths. The earliest and latest times and the
 * highest value are gathered while the depth series are filled. They are then reused to span the
 * level lines and to set both axes.
 */
#include "tubetimepage.h"

#include "chartticks.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

TubeTimePage::TubeTimePage(QWidget *parent) : TubePage(parent)
{
    // The page widget is made a child of the given parent rather than of this object. The window
    // reaches it through widget() and reaches m_depths through depthsBox().
    m_page = new QWidget(parent);
    auto *layout = new QVBoxLayout(m_page);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Depths (m):"), m_page));
    m_depths = tubeDepthsBox(m_page, QStringLiteral("tubeTimeDepths"));
    row->addWidget(m_depths, 1);
    layout->addLayout(row);
    // The view gets one QChart for its whole life; draw() reuses that chart and only clears what
    // is in it.
    m_chart = new QChartView(new QChart, m_page);
    m_chart->setObjectName(QStringLiteral("tubeTimeHistory"));
    m_chart->setMinimumHeight(tubeChartHeight);
    m_chart->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_chart, 1);
    fitTicksToWidth(m_chart);
}

// Every call starts from an empty chart, with all series and axes removed, so repeated draws never
// stack curves or axes.
void TubeTimePage::draw(const TubeView &view)
{
    const TubeHistory &h = view.history;
    QChart *chart = m_chart->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *a : chart->axes())
        chart->removeAxis(a);
    chart->setTitle(QStringLiteral("Cumulative resultant against date"));
    auto *dates = new QDateTimeAxis(chart);
    dates->setFormat(QStringLiteral("dd/MM/yy"));
    dates->setTitleText(QStringLiteral("date"));
    auto *values = new QValueAxis(chart);
    // On two lines: whole beside a low plot.
    values->setTitleText(QStringLiteral("cumulative resultant<br>(%1)").arg(h.unit()));
    chart->addAxis(dates, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    // first and last hold the earliest and latest plotted time in milliseconds since the epoch,
    // and a zero first means nothing has been plotted yet. high is the largest resultant or level
    // seen, starting at 0.
    qint64 first = 0, last = 0;
    double high = 0;
    // The four colours cycle by depth index, so a fifth depth takes the first colour again (4 % 4
    // = 0).
    const QColor colors[] = {QColor(200, 30, 30), QColor(30, 90, 200), QColor(30, 150, 60), QColor(150, 60, 160)};
    for (qsizetype i = 0; i < view.depths.size(); ++i) {
        auto *line = new QLineSeries;
        line->setName(QStringLiteral("%1 m").arg(view.depths[i], 0, 'f', 1));
        line->setColor(colors[i % 4]);
        line->setPointsVisible(true);
        // Walks every survey in the history, leaving out only excluded surveys and those without a
        // valid date.
        for (const TubeSurveyResult &r : h.surveys) {
            if (r.excluded || !r.when.isValid())
                continue;
            // A reading matches a chosen depth within 0.05 either side: a typed 12.0 picks 12.03
            // but not 12.06.
            for (const TubeDepth &d : r.depths)
                if (std::abs(d.depth - view.depths[i]) < 0.05) {
                    // Dates as they stand in the header, shown as they are.
                    const QDateTime shownAt(r.when.date(), r.when.time());
                    // The date and time are rebuilt as local time, so the epoch value and the
                    // axis's display of it give back the same reading.
                    const qint64 t = shownAt.toMSecsSinceEpoch();
                    line->append(double(t), d.resultant);
                    // first keeps the smallest time seen, with 0 standing for none yet; last only
                    // grows from 0.
                    first = first ? std::min(first, t) : t;
                    last = std::max(last, t);
                    high = std::max(high, d.resultant);
                }
        }
        // The series is added even when no reading matched, so each chosen depth keeps its legend
        // entry.
        chart->addSeries(line);
        line->attachAxis(dates);
        line->attachAxis(values);
    }
    // The levels as lines across the dates.
    for (const auto &[level, name, colour] : {std::tuple{h.settings.alert, "alert", tubeAlertColor()},
                                            std::tuple{h.settings.alarm, "alarm", tubeAlarmColor()}}) {
        // A level is drawn only when it is set and at least one reading was plotted, because its
        // line runs from first to last.
        if (!level || !first)
            continue;
        auto *line = new QLineSeries;
        line->setName(QStringLiteral("%1 %2").arg(QLatin1String(name), tubeValueText(*level, h.millimetres)));
        line->setPen(QPen(colour, 1.5, Qt::DashLine));
        line->append(double(first), *level);
        // With a single reading, first equals last, and the extra millisecond keeps the two points
        // apart (first = last = 1000 gives an end at 1001).
        line->append(double(std::max(last, first + 1)), *level);
        chart->addSeries(line);
        line->attachAxis(dates);
        line->attachAxis(values);
        // A level above every reading still raises the value axis so that its line fits.
        high = std::max(high, *level);
    }
    // The date range is set only when there are two distinct times; otherwise the axis keeps its
    // own range.
    if (first && last > first)
        dates->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
    // Ten percent headroom over the highest value: a high of 8.0 gives 8.8 before nice numbers
    // round it. With nothing above 0, the axis runs 0 to 1.
    values->setRange(0, high > 0 ? high * 1.1 : 1);
    values->applyNiceNumbers();
    // Called again here because the axes were just replaced.
    fitTicksToWidth(m_chart);
}
