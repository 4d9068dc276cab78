#include "depthchart.h"

#include "chartticks.h"

#include <QChart>
#include <QFontMetricsF>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

DepthChart::DepthChart(QWidget *parent) : QChartView(new QChart, parent)
{
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::RectangleRubberBand);
    setMouseTracking(true);
    chart()->legend()->setAlignment(Qt::AlignTop);
    chart()->setMargins(QMargins(4, 4, 4, 4));
    m_values = new QValueAxis(chart());
    m_depths = new QValueAxis(chart());
    m_depths->setReverse(true);
    m_depths->setTitleText(QStringLiteral("depth (m)"));
    m_depths->setLabelFormat(QStringLiteral("%.1f"));
    m_values->setLabelFormat(QStringLiteral("%g"));
    chart()->addAxis(m_values, Qt::AlignBottom);
    chart()->addAxis(m_depths, Qt::AlignLeft);
    // Ticks at round values whatever the range, after a zoom too.
    for (QValueAxis *axis : {m_values, m_depths}) {
        axis->setTickType(QValueAxis::TicksDynamic);
        connect(axis, &QValueAxis::rangeChanged, this, [this, axis](qreal low, qreal high) { roundTicks(axis, low, high); });
    }
    // A smaller plot (a large display scale) gets fewer labels, each whole.
    connect(chart(), &QChart::plotAreaChanged, this, [this] {
        for (QValueAxis *axis : {m_values, m_depths})
            roundTicks(axis, axis->min(), axis->max());
    });
}

// As many value labels as fit across the plot: the widest of the range's
// ends, as "%g" writes them.
int DepthChart::valueTicks(double low, double high) const
{
    const double width = chart()->plotArea().width();
    if (width <= 0)
        return 5;
    const QFontMetricsF fm(m_values->labelsFont());
    const double step = niceStep(low, high, 5);
    double widest = 0;
    for (double v : {low, high, low + step, high - step})
        widest = std::max(widest, fm.horizontalAdvance(QString::asprintf("%g", v)));
    return ticksThatFit(width, widest, 6) - 1;
}

// As many depth labels as fit down the plot, eight at most.
int DepthChart::depthTicks() const
{
    const double height = chart()->plotArea().height();
    if (height <= 0)
        return 8;
    const double line = QFontMetricsF(m_depths->labelsFont()).height() * 1.25;
    return std::clamp(int(std::floor(height / line)), 2, 9) - 1;
}

// Round ticks across `low`..`high`. A range of one value (a first series of
// zeros) gets one tick: its tiny step would lay out millions when the range
// grows.
void DepthChart::roundTicks(QValueAxis *axis, double low, double high)
{
    if (!std::isfinite(low) || !std::isfinite(high) || high - low < 1e-9) {
        axis->setTickInterval(1e15);
        return;
    }
    const double step = niceStep(low, high, axis->orientation() == Qt::Vertical ? depthTicks() : valueTicks(low, high));
    if (step <= 0)
        return;
    const double anchor = std::floor(low / step) * step;
    if (axis->tickAnchor() != anchor)
        axis->setTickAnchor(anchor);
    if (axis->tickInterval() != step)
        axis->setTickInterval(step);
}

// Before the plot sets a range of its own: one tick across any range, so the
// axis never lays out millions of ticks at the old interval while the new
// range is applied; the range's own handler then sets the round interval.
void DepthChart::coarseTicks()
{
    for (QValueAxis *axis : {m_values, m_depths})
        axis->setTickInterval(1e15);
}

void DepthChart::setPlot(const DepthPlot &plot)
{
    m_plot = plot;
    coarseTicks();
    chart()->removeAllSeries();
    m_series.clear();
    chart()->setTitle(plot.title);
    m_values->setTitleText(plot.valueLabel);
    for (const PlotSeries &s : plot.series) {
        auto *line = new QLineSeries;
        line->setName(s.name);
        QPen pen(s.color, s.bold ? 3 : 1.5);
        if (s.dashed)
            pen.setStyle(Qt::DashLine);
        line->setPen(pen);
        line->append(s.points);
        chart()->addSeries(line);
        line->attachAxis(m_values);
        line->attachAxis(m_depths);
        m_series << line;
    }
    m_marks = new QScatterSeries;
    m_marks->setName(QStringLiteral("flags"));
    m_marks->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_marks->setMarkerSize(11);
    m_marks->setColor(Qt::transparent);
    m_marks->setBorderColor(Qt::red);
    m_marks->setPen(QPen(Qt::red, 2));
    m_marks->append(plot.marks);
    chart()->addSeries(m_marks);
    m_marks->attachAxis(m_values);
    m_marks->attachAxis(m_depths);
    // The legend shows the flags as the plot does: a red ring.
    if (QLegendMarker *marker = chart()->legend()->markers(m_marks).value(0)) {
        marker->setShape(QLegend::MarkerShapeFromSeries);
        marker->setBrush(Qt::transparent);
        marker->setPen(QPen(Qt::red, 2));
        marker->setVisible(!plot.marks.isEmpty());
    }
    fitValues();
}

void DepthChart::setSeriesVisible(int index, bool visible)
{
    if (index < 0 || index >= m_series.size())
        return;
    m_series[index]->setVisible(visible);
    fitValues();
}

bool DepthChart::seriesVisible(int index) const
{
    return index >= 0 && index < m_series.size() && m_series[index]->isVisible();
}

// The axes cover the series shown (0 among the values) and depth from 0 down.
void DepthChart::fitValues()
{
    double low = 0, high = 0, deepest = std::max(m_plot.deepest, 1.0);
    for (qsizetype i = 0; i < m_series.size(); ++i) {
        for (const QPointF &p : m_plot.series[i].points) {
            deepest = std::max(deepest, p.y());
            if (!m_series[i]->isVisible())
                continue;
            low = std::min(low, p.x());
            high = std::max(high, p.x());
        }
    }
    if (high - low < 1e-9) {
        low -= 1;
        high += 1;
    }
    const double step = niceStep(low, high, 5);
    coarseTicks();
    m_values->setRange(std::floor(low / step) * step, std::ceil(high / step) * step);
    m_values->setTickCount(int(std::lround((m_values->max() - m_values->min()) / step)) + 1);
    const double depthStep = niceStep(0, deepest, 8);
    const double bottom = std::ceil(deepest / depthStep) * depthStep;
    m_depths->setRange(0, bottom);
    m_depths->setTickCount(int(std::lround(bottom / depthStep)) + 1);
    // A range equal to the one before emits no change: the round ticks are
    // set here as well, or the coarse interval above would stay.
    for (QValueAxis *axis : {m_values, m_depths})
        roundTicks(axis, axis->min(), axis->max());
}

void DepthChart::resetZoom()
{
    chart()->zoomReset();
    fitValues();
}

QString DepthChart::readoutAt(const QPointF &value) const
{
    const double depth = value.y();
    QStringList parts;
    double shownDepth = depth;
    bool near = false;
    for (qsizetype i = 0; i < m_series.size(); ++i) {
        if (!m_series[i]->isVisible())
            continue;
        const QList<QPointF> &points = m_plot.series[i].points;
        const QPointF *best = nullptr;
        for (const QPointF &p : points)
            if (!best || std::abs(p.y() - depth) < std::abs(best->y() - depth))
                best = &p;
        if (!best)
            continue;
        near = true;
        shownDepth = best->y();
        const double v = best->x();
        const QString number = v == std::floor(v) ? QString::number(qint64(v)) : QString::number(v, 'f', 2);
        parts << QStringLiteral("%1 %2%3").arg(m_plot.series[i].name, v >= 0 ? QStringLiteral("+") : QString(), number);
    }
    if (!near)
        return QStringLiteral("depth %1 m").arg(depth, 0, 'f', 1);
    return QStringLiteral("depth %1 m: %2").arg(shownDepth, 0, 'f', 1).arg(parts.join(QStringLiteral(", ")));
}

void DepthChart::setReadout(const QString &text)
{
    if (text == m_readout)
        return;
    m_readout = text;
    emit readoutChanged(text);
}

void DepthChart::mouseMoveEvent(QMouseEvent *event)
{
    QChartView::mouseMoveEvent(event);
    const QPointF scenePos = mapToScene(event->position().toPoint());
    const QPointF chartPos = chart()->mapFromScene(scenePos);
    if (!chart()->plotArea().contains(chartPos)) {
        setReadout(QString());
        return;
    }
    setReadout(readoutAt(chart()->mapToValue(chartPos)));
}

void DepthChart::leaveEvent(QEvent *event)
{
    QChartView::leaveEvent(event);
    setReadout(QString());
}
