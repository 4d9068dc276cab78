/*
 * Paints the tube report with QPainter into page rectangles and passes them to writePdfPages.
 * paintTubeReportPage puts the title on each page. Page 0 carries the settings, the newest
 * survey's state, the bias-correction line, the A and B profiles built by tubeProfilePlot, and the
 * time chart from drawTimePlot at the depths timeDepths picks. Page 1 carries the history table.
 * tubeCurveColor gives each shown survey its colour, and the painter state is saved and restored
 * around each page and chart.
 */
#include "tubereport.h"

#include "pdffile.h"
#include "survey/headertext.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Joins the trimmed client, site and tube-number header fields into one name, used in the page
// title and the PDF title.
QString tubeName(const Survey &s)
{
    using F = BlockHeader::Field;
    return QStringLiteral("%1, %2, tube %3")
        .arg(s.headerText(F::client).trimmed(), s.headerText(F::site).trimmed(), s.headerText(F::tubeNo).trimmed());
}

// The time history: cumulative resultant against date at a few depths.
void drawTimePlot(QPainter &p, const QRectF &area, const TubeHistory &h, const QList<double> &depths)
{
    const QFontMetricsF fm(p.font());
    const double line = fm.height();
    p.save();
    p.drawText(QRectF(area.left(), area.top(), area.width(), line), Qt::AlignHCenter,
               QStringLiteral("Cumulative resultant (%1) against date").arg(h.unit()));
    // Leaves room at the left for the widest value label plus half a line, one and a half lines at
    // the top for the title, and three lines at the bottom for the dates and the axis name.
    const QRectF plot = area.adjusted(fm.horizontalAdvance(QStringLiteral("-00000.0")) + line / 2, line * 1.5,
                                      -line / 2, -line * 3);
    struct Point
    {
        qint64 t;
        double v;
    };
    QList<QList<Point>> curves;
    // t0 and t1 start inverted, so t0 > t1 after the loop means no point was found; v0 stays 0, so
    // the value axis starts at zero.
    qint64 t0 = std::numeric_limits<qint64>::max(), t1 = std::numeric_limits<qint64>::min();
    double v0 = 0, v1 = 0;
    for (double depth : depths) {
        QList<Point> c;
        for (const TubeSurveyResult &r : h.surveys) {
            if (r.excluded || !r.when.isValid())
                continue;
            for (const TubeDepth &d : r.depths)
                if (std::abs(d.depth - depth) < 0.05) {
                    const qint64 t = r.when.toMSecsSinceEpoch();
                    c << Point{t, d.resultant};
                    t0 = std::min(t0, t);
                    t1 = std::max(t1, t);
                    v1 = std::max(v1, d.resultant);
                }
        }
        curves << c;
    }
    p.setPen(QPen(Qt::black, 0));
    p.drawRect(plot);
    // No matching point at any depth, which includes an empty depths list.
    if (t0 > t1) {
        p.drawText(plot, Qt::AlignCenter, QStringLiteral("no survey to plot"));
        p.restore();
        return;
    }
    // A single date would make at() divide by zero, so one day (86400000 ms) is added to give the
    // axis a width.
    if (t1 == t0)
        t1 = t0 + 86400000;
    // In the same way, a largest value of 0 gets a range of 1.
    if (v1 <= v0)
        v1 = v0 + 1;
    const double step = niceStep(v0, v1, 5);
    // The top is rounded up to a whole step: with a step of 2, a largest resultant of 7.3 becomes
    // 8 and the grid runs 0, 2, 4, 6, 8.
    v1 = std::ceil(v1 / step) * step;
    auto at = [&](qint64 t, double v) {
        return QPointF(plot.left() + plot.width() * double(t - t0) / double(t1 - t0),
                       plot.bottom() - plot.height() * (v - v0) / (v1 - v0));
    };
    // The half-step margin keeps the top grid line despite floating-point drift in the repeated
    // additions.
    for (double v = v0; v <= v1 + step / 2; v += step) {
        const QPointF a = at(t0, v);
        p.setPen(QPen(QColor(220, 220, 220), 0));
        p.drawLine(a, QPointF(plot.right(), a.y()));
        p.setPen(Qt::black);
        p.drawText(QRectF(area.left(), a.y() - line / 2, plot.left() - area.left() - line / 4, line),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'g', 4));
    }
    // Five date labels at equal quarters of the time span, in UTC.
    for (int i = 0; i <= 4; ++i) {
        const qint64 t = t0 + (t1 - t0) * i / 4;
        const QString label = QDateTime::fromMSecsSinceEpoch(t, Qt::UTC).toString(QStringLiteral("dd/MM/yy"));
        const double x = at(t, v0).x();
        p.drawText(QRectF(x - line * 3, plot.bottom() + line / 4, line * 6, line), Qt::AlignHCenter, label);
    }
    p.drawText(QRectF(plot.left(), plot.bottom() + line * 1.25, plot.width(), line), Qt::AlignHCenter,
               QStringLiteral("date"));
    const QColor colors[] = {QColor(200, 30, 30), QColor(30, 90, 200), QColor(30, 150, 60), QColor(150, 60, 160)};
    double legendX = plot.left() + line / 2;
    for (qsizetype i = 0; i < curves.size(); ++i) {
        // Curves beyond the fourth reuse the colours in turn.
        const QColor c = colors[i % 4];
        p.setPen(QPen(c, std::max(1.0, line / 8)));
        QPainterPath path;
        for (qsizetype k = 0; k < curves[i].size(); ++k) {
            const QPointF q = at(curves[i][k].t, curves[i][k].v);
            // The first point starts the path; the later ones join it.
            k ? path.lineTo(q) : path.moveTo(q);
        }
        p.drawPath(path);
        // Each legend entry is a short stroke in the curve's colour, then its depth to one
        // decimal, such as "12.5 m"; the next entry starts 1.6 lines plus the text width further
        // right.
        const QString name = QStringLiteral("%1 m").arg(depths[i], 0, 'f', 1);
        p.drawLine(QPointF(legendX, plot.top() + line * 0.7), QPointF(legendX + line, plot.top() + line * 0.7));
        p.setPen(Qt::black);
        p.drawText(QPointF(legendX + line * 1.2, plot.top() + line * 0.7 + fm.ascent() / 2), name);
        legendX += line * 1.6 + fm.horizontalAdvance(name);
    }
    p.restore();
}

// The depths the time history shows: that of the newest survey's largest
// movement, and the top.
QList<double> timeDepths(const TubeHistory &h)
{
    QList<double> depths;
    const TubeSurveyResult *n = h.newest();
    // No newest survey, or one without depths, gives an empty list, which drawTimePlot shows as no
    // survey to plot.
    if (n && !n->depths.isEmpty()) {
        depths << n->largestDepth;
        // The last depth entry is taken as the top; it is added only when it lies more than 0.05
        // from the largest-movement depth, so one curve is not drawn twice.
        const double top = n->depths.last().depth;
        if (std::abs(top - n->largestDepth) > 0.05)
            depths << top;
    }
    return depths;
}

} // namespace

QColor tubeCurveColor(qsizetype index, qsizetype count)
{
    // The newest in a red of its own (and bold); the others from a light
    // green-yellow for the oldest through cyan to a deep blue-violet, every
    // other one a shade darker, so that neighbours can be told apart.
    if (index == count - 1)
        return QColor(210, 20, 20);
    // f runs from 0 at index 0 to 1 at index count-2, and is 1 when there are two surveys or
    // fewer; for example, count 5 and index 1 give f = 1/3, hue 0.363, saturation 0.683 and value
    // 0.88 - 0.15 - 0.12 = 0.61.
    const double f = count > 2 ? double(index) / double(count - 2) : 1.0;
    const double shade = index % 2 ? 0.12 : 0.0;
    // Value never drops below 0.25.
    return QColor::fromHsvF(0.18 + 0.55 * f, 0.55 + 0.4 * f, std::max(0.25, 0.88 - 0.45 * f - shade));
}

DepthPlot tubeProfilePlot(const TubeHistory &h, int axis)
{
    DepthPlot plot;
    plot.title = axis ? QStringLiteral("Cumulative displacement B") : QStringLiteral("Cumulative displacement A");
    plot.valueLabel = h.unit();
    // Excluded surveys are left out of the count, so colours spread over the shown surveys only
    // and the last shown one gets the red.
    qsizetype count = 0;
    for (const TubeSurveyResult &r : h.surveys)
        count += r.excluded ? 0 : 1;
    qsizetype i = 0;
    for (const TubeSurveyResult &r : h.surveys) {
        if (r.excluded)
            continue;
        PlotSeries s{tubeWhenText(r), tubeCurveColor(i, count), {}};
        // The colour above uses i before the increment; the increment makes bold true only for the
        // last shown survey, the same one painted red.
        s.bold = ++i == count;
        for (const TubeDepth &d : r.depths) {
            // x is the cumulative value on the chosen axis and y the depth; deepest grows to the
            // greatest depth of any shown survey.
            s.points << QPointF(d.cumulative[axis], d.depth);
            plot.deepest = std::max(plot.deepest, d.depth);
        }
        plot.series << s;
    }
    return plot;
}

// Two pages whatever the history holds.
int tubeReportPages(const TubeHistory &)
{
    return 2;
}

void paintTubeReportPage(QPainter &painter, const QRectF &page, const TubeHistory &h, const Survey &any,
                         int pageIndex)
{
    // Restored at the end, so fonts and pens set for this page do not reach the caller.
    painter.save();
    const ReportPage frame = startReportPage(painter, page);
    const QFont &font = frame.font;
    const QFontMetricsF &fm = frame.fm;
    const double line = frame.line;
    const double margin = frame.margin;
    const QRectF body = frame.body;
    QFont big = font;
    // Title font is 1.5 times the body size in integer pixels, so 12 px gives 18 and 13 gives 19.
    big.setPixelSize(font.pixelSize() * 3 / 2);
    big.setBold(true);
    painter.setFont(big);
    const double bigLine = QFontMetricsF(big).height();
    painter.drawText(QRectF(body.left(), body.top(), body.width(), bigLine), Qt::AlignLeft,
                     QStringLiteral("Tube report: ") + tubeName(any)
                         + (pageIndex ? QStringLiteral(" (page 2)") : QString()));
    painter.setFont(font);
    double y = body.top() + bigLine + line * 0.5;

    if (pageIndex == 0) {
        // Settings in two columns, then the state and the corrections.
        const QStringList settings = tubeSettingsLines(h);
        // Setting i goes in column i % 2 and row i / 2; five settings take three rows, hence (5 +
        // 1) / 2 rows for the advance.
        const double col = body.width() / 2;
        for (qsizetype i = 0; i < settings.size(); ++i)
            painter.drawText(QPointF(body.left() + (i % 2) * col, y + (i / 2) * line + fm.ascent()), settings[i]);
        y += ((settings.size() + 1) / 2) * line + line * 0.5;
        const TubeSurveyResult *n = h.newest();
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(bold);
        QString state = n ? QStringLiteral("State of the newest survey (%1, survey %2): %3")
                                .arg(tubeWhenText(*n))
                                .arg(n->id)
                                .arg(n->state.text)
                          : QStringLiteral("No survey in the history");
        // A state that is not Normal is drawn dark red for Alarm and orange for any other level;
        // the pen goes back to black after the text.
        if (n && n->state.level != TubeState::Normal)
            painter.setPen(n->state.level == TubeState::Alarm ? QColor(190, 0, 0) : QColor(190, 110, 0));
        QRectF used;
        // Word-wrapped into a box two lines high; used holds the height actually taken, so the
        // next line starts below the text.
        painter.drawText(QRectF(body.left(), y, body.width(), line * 2), Qt::TextWordWrap, state, &used);
        painter.setPen(Qt::black);
        painter.setFont(font);
        y += used.height() + line * 0.3;
        // Counts every survey marked corrected, excluded ones included.
        int corrected = 0;
        for (const TubeSurveyResult &r : h.surveys)
            corrected += r.corrected ? 1 : 0;
        const QString correction = h.settings.stable
            ? QStringLiteral("Bias-shift correction over %1 m applied to %2 surveys (the values per survey on page 2)")
                  .arg(tubeSettingText(h.settings, QLatin1String(tubekey::stable)))
                  .arg(corrected)
            : QStringLiteral("No bias-shift correction");
        painter.drawText(QPointF(body.left(), y + fm.ascent()), correction);
        y += line * 1.5;
        // The two profile charts take 62% of the height left; the time chart gets the rest below
        // them, after a one-line gap.
        const double plotsHeight = (body.bottom() - y) * 0.62;
        const double gap = line;
        const double w = (body.width() - gap) / 2;
        // With more than two series the middle names are cleared and the ends get "oldest " and
        // "newest " in front; with exactly two, both get the prefix; a single series keeps its
        // date alone.
        DepthPlot a = tubeProfilePlot(h, 0), b = tubeProfilePlot(h, 1);
        // On paper the legend names the oldest and the newest; the shades between go from one to the other.
        for (DepthPlot *plot : {&a, &b})
            for (qsizetype i = 0; i < plot->series.size(); ++i)
                if (plot->series.size() > 2 && i > 0 && i + 1 < plot->series.size())
                    plot->series[i].name.clear();
                else if (plot->series.size() > 1)
                    plot->series[i].name = (i ? QStringLiteral("newest ") : QStringLiteral("oldest ")) + plot->series[i].name;
        drawDepthPlot(painter, QRectF(body.left(), y, w, plotsHeight), a);
        drawDepthPlot(painter, QRectF(body.left() + w + gap, y, w, plotsHeight), b);
        y += plotsHeight + line;
        drawTimePlot(painter, QRectF(body.left(), y, body.width(), body.bottom() - y), h, timeDepths(h));
    } else {
        // One table row per non-empty line.
        const QStringList rows = tubeHistoryTable(h).split(u'\n', Qt::SkipEmptyParts);
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::TypeWriter);
        // The table font is 80% of the body font, at least 6 px.
        mono.setPixelSize(std::max(6, int(font.pixelSize() * 0.8)));
        // The widest row fits the page.
        double widest = 0;
        for (const QString &r : rows)
            widest = std::max(widest, QFontMetricsF(mono).horizontalAdvance(r));
        // Shrinks in proportion when the widest row is wider than the body, at least 4 px: a
        // 600-wide row in a 480-wide body at 10 px gives 8 px.
        if (widest > body.width())
            mono.setPixelSize(std::max(4, int(mono.pixelSize() * body.width() / widest)));
        painter.setFont(mono);
        const QFontMetricsF mf(mono);
        // A history longer than the page ends with how many more there are.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Less than two rows of height left: if more rows follow this one, the count line
            // replaces this row, and rows.size() - i includes the row it replaces. The final row
            // is always drawn.
            const bool lastRoom = y + 2 * mf.height() > body.bottom();
            if (lastRoom && i + 1 < rows.size()) {
                painter.drawText(QPointF(body.left(), y + mf.ascent()),
                                 QStringLiteral("... and %1 more surveys (history --csv lists them all)")
                                     .arg(rows.size() - i));
                break;
            }
            painter.drawText(QPointF(body.left(), y + mf.ascent()), rows[i]);
            y += mf.height();
        }
    }
    painter.restore();
}

bool writeTubeReportPdf(const QString &path, const TubeHistory &h, const Survey &any, QString *error)
{
    // The painting lambda holds h and any by reference, so it must not outlive this call.
    return writePdfPages(
        path, QStringLiteral("Tube report: ") + tubeName(any), tubeReportPages(h),
        [&](QPainter &painter, const QRectF &page, int index) { paintTubeReportPage(painter, page, h, any, index); },
        error);
}
