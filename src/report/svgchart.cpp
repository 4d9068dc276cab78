/*
 * Turns an SvgChart into a standalone SVG string. It gathers the range of all points and levels,
 * widens the ranges to take in zero, and rounds them outward to niceStep multiples. It then maps
 * the data into a plot area inside fixed margins and writes, in order, the grid, frame, tick
 * labels, axis labels, lines, dots, level lines and labels. There are two layouts. With depthDown,
 * x is displacement, depth grows downward and levels are vertical; otherwise values run upward
 * against x, and levels are horizontal. With xIsTime, only the first and last dates are labelled.
 */
#include "svgchart.h"

#include "htmltext.h"
#include "plotpainter.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString num(double v) { return QString::number(v, 'f', 1); }

QString tickText(double v, double step)
{
    // Decimals follow the step: 0 for steps of 1 or more; for a step of 0.05, -log10 is 1.3, which
    // rounds up to 2 decimals; never more than 6.
    const int decimals = step >= 1 ? 0 : std::min(6, int(std::ceil(-std::log10(step))));
    QString t = QString::number(v, 'f', decimals);
    // Drops the sign of a value that rounds to zero, so -0.0001 with no decimals shows "0" rather
    // than "-0".
    if (t.startsWith(u'-') && t.toDouble() == 0)
        t.remove(0, 1);
    return t;
}

// Starts inverted so that empty() holds until a finite value arrives. NaN and infinities are
// ignored.
struct Range
{
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    void take(double v)
    {
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    bool empty() const { return low > high; }
};

} // namespace

QColor surveyShade(int i, int n)
{
    // From a light blue to a dark navy.
    const double t = n <= 1 ? 1.0 : double(i) / double(n - 1);
    return QColor::fromRgbF(float(0.62 - 0.56 * t), float(0.75 - 0.62 * t), float(0.95 - 0.50 * t));
}

QString svgChart(const SvgChart &c)
{
    // Margins in SVG units: room for the y tick labels and rotated label at the left, the title
    // above, and the x ticks and label below.
    const double left = 64, right = 16, top = 34, bottom = 48;
    const double pw = c.width - left - right, ph = c.height - top - bottom;
    Range xr, yr;
    for (const SvgLine &l : c.lines)
        for (const QPointF &p : l.points) {
            xr.take(p.x());
            yr.take(p.y());
        }
    // Taken before the levels are added, so a chart with levels but no points still says there is
    // no survey to plot.
    const bool empty = xr.empty();
    for (const SvgLevel &lv : c.levels)
        (c.depthDown ? xr : yr).take(lv.value);
    if (xr.empty())
        xr = {0, 1};
    if (yr.empty())
        yr = {0, 1};
    if (c.depthDown) {
        // Depth starts at 0 at the top of the plot, or higher if a depth is negative.
        yr.low = std::min(0.0, yr.low);
        // Displacements: 0 in view, symmetric enough to read both signs.
        xr.take(0);
    } else if (!c.xIsTime) {
        xr.take(0);
    }
    if (!c.depthDown)
        yr.take(0); // values against time: from 0 up
    // A range of zero width is widened around its value: by one day on a time axis, otherwise by
    // max(1, |x|). For example, all x at 5 gives 2.5 to 7.5.
    if (xr.high - xr.low < 1e-9) {
        const double pad = c.xIsTime ? 86400000.0 : std::max(1.0, std::abs(xr.high));
        xr.low -= pad / 2;
        xr.high += pad / 2;
    }
    if (yr.high - yr.low < 1e-9)
        yr.high = yr.low + 1;
    // A time axis has no step, so its ends are not rounded and it gets no vertical grid lines.
    // Elsewhere the ends are rounded outward to step multiples; a step of 5 turns 2 to 13 into 0
    // to 15.
    double xStep = c.xIsTime ? 0 : niceStep(xr.low, xr.high, 4);
    if (!c.xIsTime) {
        xr.low = std::floor(xr.low / xStep) * xStep;
        xr.high = std::ceil(xr.high / xStep) * xStep;
    }
    const double yStep = niceStep(yr.low, yr.high, 6);
    yr.low = std::floor(yr.low / yStep) * yStep;
    yr.high = std::ceil(yr.high / yStep) * yStep;

    auto X = [&](double x) { return left + pw * (x - xr.low) / (xr.high - xr.low); };
    // With depthDown, y grows downward so greater depth is lower; otherwise the mapping is flipped
    // so greater values are higher.
    auto Y = [&](double y) {
        const double f = (y - yr.low) / (yr.high - yr.low);
        return c.depthDown ? top + ph * f : top + ph * (1 - f);
    };

    QString s;
    s += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" viewBox=\"0 0 %1 %2\" width=\"%1\" "
                        "height=\"%2\" role=\"img\">\n")
             .arg(num(c.width), num(c.height));
    s += QStringLiteral("<title>%1</title>\n").arg(htmlText(c.title));
    s += QStringLiteral("<text class=\"chart-title\" x=\"%1\" y=\"18\" text-anchor=\"middle\">%2</text>\n")
             .arg(num(left + pw / 2), htmlText(c.title));
    // Grid and axes.
    s += QStringLiteral("<g class=\"grid\">\n");
    // Half a step past the end allows for floating error, so the last tick is not lost.
    for (double y = yr.low; y <= yr.high + yStep / 2; y += yStep) {
        s += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\"/>\n").arg(num(left), num(Y(y)), num(left + pw));
    }
    if (!c.xIsTime)
        for (double x = xr.low; x <= xr.high + xStep / 2; x += xStep)
            s += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\"/>\n").arg(num(X(x)), num(top), num(top + ph));
    s += QStringLiteral("</g>\n<rect class=\"frame\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"/>\n")
             .arg(num(left), num(top), num(pw), num(ph));
    s += QStringLiteral("<g class=\"ticks\">\n");
    for (double y = yr.low; y <= yr.high + yStep / 2; y += yStep)
        s += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>\n")
                 .arg(num(left - 4), num(Y(y) + 4), tickText(y, yStep));
    if (c.xIsTime) {
        // The end dates are formatted in UTC, so near midnight they can differ from the local
        // date.
        const QDateTime a = QDateTime::fromMSecsSinceEpoch(qint64(xr.low), Qt::UTC);
        const QDateTime b = QDateTime::fromMSecsSinceEpoch(qint64(xr.high), Qt::UTC);
        s += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"start\">%3</text>\n")
                 .arg(num(left), num(top + ph + 16), a.toString(QStringLiteral("dd/MM/yy")));
        s += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>\n")
                 .arg(num(left + pw), num(top + ph + 16), b.toString(QStringLiteral("dd/MM/yy")));
    } else {
        for (double x = xr.low; x <= xr.high + xStep / 2; x += xStep)
            s += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>\n")
                     .arg(num(X(x)), num(top + ph + 16), tickText(x, xStep));
    }
    s += QStringLiteral("</g>\n");
    s += QStringLiteral("<text class=\"axis-label\" x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>\n")
             .arg(num(left + pw / 2), num(c.height - 10), htmlText(c.xLabel));
    s += QStringLiteral("<text class=\"axis-label\" x=\"14\" y=\"%1\" text-anchor=\"middle\" transform=\"rotate(-90 14 %1)\">%2</text>\n")
             .arg(num(top + ph / 2), htmlText(c.yLabel));

    // The lines, oldest first so the newest is on top.
    for (const SvgLine &l : c.lines) {
        // A line without points is skipped, since a polyline needs its points.
        if (l.points.isEmpty())
            continue;
        QString pts;
        for (const QPointF &p : l.points)
            pts += num(X(p.x())) + u',' + num(Y(p.y())) + u' ';
        pts.chop(1);
        s += QStringLiteral("<polyline fill=\"none\" stroke=\"%1\" stroke-width=\"%2\" points=\"%3\"><title>%4</title></polyline>\n")
                 .arg(l.color.name(), num(l.width), pts, htmlText(l.name));
        // The dot radius grows with the line width: 2.5 for a width of 1.
        if (l.dots)
            for (const QPointF &p : l.points)
                s += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n")
                         .arg(num(X(p.x())), num(Y(p.y())), num(1.5 + l.width), l.color.name());
    }
    // The levels across.
    // Labels of neighbouring levels would overlap at the foot of the plot:
    // each level's label sits one line above the previous one's.
    for (qsizetype i = 0; i < c.levels.size(); ++i) {
        const SvgLevel &lv = c.levels[i];
        if (c.depthDown) {
            const double x = X(lv.value);
            s += QStringLiteral("<line class=\"level\" x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\" stroke=\"%4\"/>\n")
                     .arg(num(x), num(top), num(top + ph), lv.color.name());
            s += QStringLiteral("<text class=\"level-label\" x=\"%1\" y=\"%2\" text-anchor=\"end\" fill=\"%3\">%4</text>\n")
                     .arg(num(x - 3), num(top + ph - 6 - 14 * double(i)), lv.color.name(), htmlText(lv.label));
        } else {
            const double y = Y(lv.value);
            s += QStringLiteral("<line class=\"level\" x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"%4\"/>\n")
                     .arg(num(left), num(y), num(left + pw), lv.color.name());
            // Here each label sits just above its own line; labels are not stacked.
            s += QStringLiteral("<text class=\"level-label\" x=\"%1\" y=\"%2\" fill=\"%3\">%4</text>\n")
                     .arg(num(left + 4), num(y - 4), lv.color.name(), htmlText(lv.label));
        }
    }
    // Written last, over the empty axes.
    if (empty)
        s += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">no survey to plot</text>\n")
                 .arg(num(left + pw / 2), num(top + ph / 2));
    s += QStringLiteral("</svg>\n");
    return s;
}
