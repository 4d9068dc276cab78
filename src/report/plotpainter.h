#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// A depth plot drawn with a painter, for pages and images made without
// widgets: values across, depth down the side with 0 at the top.

struct PlotSeries
{
    QString name;  // empty: not in the legend
    QColor color;
    QList<QPointF> points; // x = value, y = depth in metres
    bool bold = false;     // drawn thicker (the newest survey)
    bool dashed = false;   // drawn dashed (a level)
};

struct DepthPlot
{
    QString title;
    QString valueLabel;        // under the value axis
    QList<PlotSeries> series;
    QList<QPointF> marks;      // flagged places (value, depth), drawn as rings
    double deepest = 0;        // the depth axis runs from 0 down to at least this
};

// Draws the plot into `area`; an empty plot still gets its axes and title.
void drawDepthPlot(QPainter &painter, const QRectF &area, const DepthPlot &plot);

// The colour of channel 0..7 (S1..S8), the same in the window and on paper.
QColor channelColor(int channel);

// About `count` round steps covering [low, high]: the step (1, 2 or 5 times a
// power of ten).
double niceStep(double low, double high, int count);
