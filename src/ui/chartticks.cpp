/*
 * Limits the tick count of a chart's horizontal axes so that every label fits whole. ticksThatFit
 * turns a width and a widest label into a count. fit measures each date or fixed-tick value axis
 * and applies that count. fitTicksToWidth hooks fit to plot-area changes once per chart and runs
 * it right away.
 */
#include "chartticks.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFontMetricsF>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

void fit(QChart *chart)
{
    const double width = chart->plotArea().width();
    // Before layout the plot area can have no width; nothing is changed then.
    if (width <= 0)
        return;
    for (QAbstractAxis *axis : chart->axes(Qt::Horizontal)) {
        const QFontMetricsF fm(axis->labelsFont());
        if (auto *dates = qobject_cast<QDateTimeAxis *>(axis)) {
            // The widest date label is taken to be the axis maximum written in the axis's own
            // format.
            const double widest = fm.horizontalAdvance(dates->max().toString(dates->format()));
            const int count = ticksThatFit(width, widest, 5);
            // A date axis gets exactly the fitted count, so its ticks can rise again when the plot
            // widens.
            if (dates->tickCount() != count)
                dates->setTickCount(count);
        } else if (auto *values = qobject_cast<QValueAxis *>(axis)) {
            if (values->tickType() == QValueAxis::TicksDynamic)
                continue; // sets its own interval
            // An unset label format is measured as "%.1f", and the wider of the two range ends
            // counts.
            const QString format = values->labelFormat().isEmpty() ? QStringLiteral("%.1f") : values->labelFormat();
            const double widest = std::max(fm.horizontalAdvance(QString::asprintf(qPrintable(format), values->min())),
                                           fm.horizontalAdvance(QString::asprintf(qPrintable(format), values->max())));
            const int count = ticksThatFit(width, widest, 5);
            // A value axis is only ever cut down, never raised above its own count.
            if (values->tickCount() > count)
                values->setTickCount(count);
        }
    }
}

} // namespace

int ticksThatFit(double width, double widest, int most)
{
    // Each label needs 1.4 times its width plus 8 px. With width 400 and widest 50, each is 78,
    // the floor is 5, and the result is 5; with width 100 it clamps up to 2.
    const double each = widest * 1.4 + 8;
    // std::max keeps the upper bound at least 2, since std::clamp needs hi not below lo.
    return std::clamp(int(std::floor(width / each)), 2, std::max(2, most));
}

void fitTicksToWidth(QChartView *view)
{
    QChart *chart = view->chart();
    // A dynamic property on the chart marks it, so repeated calls connect only once.
    if (!chart->property("ticksFitted").toBool()) {
        chart->setProperty("ticksFitted", true);
        QObject::connect(chart, &QChart::plotAreaChanged, chart, [chart] { fit(chart); });
    }
    fit(chart);
}
