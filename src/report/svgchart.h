#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

// Line charts as inline SVG for web pages: no script, nothing loaded from
// elsewhere, every text escaped.

struct SvgLine
{
    QString name;          // in the chart's own title of the line (a tooltip)
    QColor color;
    double width = 1;      // stroke width in pixels
    QList<QPointF> points; // x, y in the chart's values
    bool dots = false;     // a dot at every point
};

// A level drawn across the chart: a vertical line on a depth profile, a
// horizontal one on a time chart.
struct SvgLevel
{
    QString label;         // "alert 10 mm"
    double value = 0;
    QColor color;
};

struct SvgChart
{
    QString title;         // above the chart, and its accessible name
    QString xLabel, yLabel;
    QList<SvgLine> lines;
    QList<SvgLevel> levels;
    bool depthDown = false; // y is depth: 0 at the top, growing downward
    bool xIsTime = false;   // x is msecs since the epoch: dates on the axis
    double width = 360, height = 420;
};

// The <svg> element of the chart.
QString svgChart(const SvgChart &chart);

// The colour of survey i of n, light (oldest) to dark (newest).
QColor surveyShade(int i, int n);
