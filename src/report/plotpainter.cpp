/*
 * Draws depth plots with a plain QPainter: values across, depth down with 0 at the top.
 * drawDepthPlot() finds the ranges from every series point and mark, rounds them out to niceStep()
 * steps, then draws title, legend, grid, labels, series and rings in that order inside one
 * save/restore. channelColor() gives each channel a fixed colour, and niceStep() picks round steps
 * used for both axes.
 */
#include "plotpainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

QColor channelColor(int channel)
{
    static const QColor colors[] = {QColor(0x1f, 0x5f, 0xbf), QColor(0xd0, 0x50, 0x10),
                                    QColor(0x2a, 0x9d, 0x3a), QColor(0x8e, 0x44, 0xad),
                                    QColor(0x00, 0x9c, 0xa6), QColor(0xb0, 0x8d, 0x00),
                                    QColor(0x7f, 0x7f, 0x7f), QColor(0xc0, 0x1f, 0x6f)};
    // Channels outside 0..7 take the colour of the nearest end.
    return colors[std::clamp(channel, 0, 7)];
}

double niceStep(double low, double high, int count)
{
    // The span is kept above zero so log10 below stays finite.
    const double span = std::max(high - low, 1e-9);
    const double rough = span / std::max(count, 1);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // The first of 1, 2, 5 or 10 times the power that covers the rough step: 0 to 23 in 5 steps is
    // rough 4.6, power 1, step 5; rough 0.23 gives 0.5.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (rough <= m * power)
            return m * power;
    return 10 * power;
}

namespace {

QString tickText(double v, double step)
{
    // Enough decimals to show the step: 0.5 gets 1 decimal, 0.05 gets 2, steps of 1 or more none.
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step)));
    return QString::number(v, 'f', decimals);
}

} // namespace

void drawDepthPlot(QPainter &painter, const QRectF &area, const DepthPlot &plot)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF fm(painter.font());
    const double line = fm.height();

    // Ranges: every value and the marks, 0 among the values so the side of
    // each reading shows; depth from 0 down.
    double lowX = 0, highX = 0, deepest = std::max(plot.deepest, 1.0);
    for (const PlotSeries &s : plot.series)
        for (const QPointF &p : s.points) {
            lowX = std::min(lowX, p.x());
            highX = std::max(highX, p.x());
            deepest = std::max(deepest, p.y());
        }
    // Marks widen the value range but not the depth range, so a deeper mark is cut off by the clip
    // below.
    for (const QPointF &p : plot.marks) {
        lowX = std::min(lowX, p.x());
        highX = std::max(highX, p.x());
    }
    // All values equal, for example all zero, get one unit on each side.
    if (highX - lowX < 1e-9) {
        lowX -= 1;
        highX += 1;
    }
    const double xStep = niceStep(lowX, highX, 5);
    // Limits round outward to whole steps: -3.2 to 7.9 gives step 5 and the range -5 to 10.
    lowX = std::floor(lowX / xStep) * xStep;
    highX = std::ceil(highX / xStep) * xStep;
    const double yStep = niceStep(0, deepest, 8);
    deepest = std::ceil(deepest / yStep) * yStep;

    // Title on top, legend below it, depth labels on the left, value labels
    // and the axis name under the frame.
    QRectF frame = area.adjusted(fm.horizontalAdvance(QStringLiteral("000.0")) + line, 2.2 * line, -line * 0.5,
                                 -2.4 * line);
    painter.save();
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), line), Qt::AlignHCenter, plot.title);
    painter.restore();

    auto toX = [&](double v) { return frame.left() + (v - lowX) / (highX - lowX) * frame.width(); };
    auto toY = [&](double d) { return frame.top() + d / deepest * frame.height(); };

    // Legend.
    double lx = frame.left();
    for (const PlotSeries &s : plot.series) {
        if (s.name.isEmpty()) // drawn, not listed
            continue;
        painter.setPen(QPen(s.color, line / 6));
        painter.drawLine(QPointF(lx, area.top() + 1.6 * line), QPointF(lx + line, area.top() + 1.6 * line));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(lx + 1.3 * line, area.top() + 1.6 * line + fm.ascent() / 2.5), s.name);
        lx += 2 * line + fm.horizontalAdvance(s.name);
    }

    // Grid and ticks.
    painter.setPen(QPen(QColor(0xd8, 0xd8, 0xd8), 0));
    // Half a step of slack lets the last line be drawn despite rounding in the summed v.
    for (double v = lowX; v <= highX + xStep / 2; v += xStep)
        painter.drawLine(QPointF(toX(v), frame.top()), QPointF(toX(v), frame.bottom()));
    for (double d = 0; d <= deepest + yStep / 2; d += yStep)
        painter.drawLine(QPointF(frame.left(), toY(d)), QPointF(frame.right(), toY(d)));
    painter.setPen(Qt::black);
    // The first and last value labels stay within the frame's width, clear
    // of the depth labels in the corner.
    for (double v = lowX; v <= highX + xStep / 2; v += xStep) {
        const QString t = tickText(v, xStep);
        const double w = fm.horizontalAdvance(t);
        // A label is centred on its line but pushed inside the frame: the first one starts at the
        // frame's left edge.
        const double x = std::clamp(toX(v) - w / 2, frame.left(), frame.right() - w);
        painter.drawText(QPointF(x, frame.bottom() + line), t);
    }
    for (double d = 0; d <= deepest + yStep / 2; d += yStep) {
        const QString t = tickText(d, yStep);
        painter.drawText(QPointF(frame.left() - fm.horizontalAdvance(t) - line / 4, toY(d) + fm.ascent() / 2.5), t);
    }
    painter.drawText(QRectF(frame.left(), frame.bottom() + 1.2 * line, frame.width(), line), Qt::AlignHCenter,
                     plot.valueLabel);
    painter.save();
    // Turned a quarter to the left so the depth caption reads upwards, centred on the frame's
    // height.
    painter.translate(area.left() + line * 0.1, frame.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-frame.height() / 2, 0, frame.height(), line), Qt::AlignHCenter,
                     QStringLiteral("depth (m)"));
    painter.restore();
    // The zero line is drawn only when 0 lies inside the value range.
    if (lowX < 0 && highX > 0) {
        painter.setPen(QPen(Qt::gray, 0));
        painter.drawLine(QPointF(toX(0), frame.top()), QPointF(toX(0), frame.bottom()));
    }

    // The series, clipped to the frame.
    painter.setClipRect(frame);
    for (const PlotSeries &s : plot.series) {
        if (s.points.isEmpty())
            continue;
        QPainterPath path(QPointF(toX(s.points.first().x()), toY(s.points.first().y())));
        for (const QPointF &p : s.points)
            path.lineTo(toX(p.x()), toY(p.y()));
        // Bold series get 2.5 times the normal width, which is at least 1.
        QPen pen(s.color, std::max(1.0, line / 10) * (s.bold ? 2.5 : 1));
        if (s.dashed)
            pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.setPen(QPen(Qt::red, std::max(1.0, line / 8)));
    for (const QPointF &p : plot.marks)
        painter.drawEllipse(QPointF(toX(p.x()), toY(p.y())), line / 2.5, line / 2.5);
    // The frame is drawn after clipping is off, so its edge is not cut.
    painter.setClipping(false);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(frame);
    painter.restore();
}
