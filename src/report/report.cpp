/*
 * Builds the one-page survey report and writes it to PDF. reportInput() pairs a survey with the
 * flags checkSurvey() finds; paintReport() draws footer, title, header grid, download line,
 * verdict and comparison line from the top, then gives the rest of the page to the plots from
 * surveyDepthPlot() and comparisonDepthPlot(); writeReportPdf() hands paintReport() to
 * writePdfPages() as the one page. flagPlace() puts each flag that belongs at a depth onto the
 * readings plot.
 */
#include "report.h"

#include "pdffile.h"
#include "survey/headertext.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>

#include <cmath>

std::optional<QPointF> flagPlace(const Survey &survey, const QualityFlag &flag)
{
    // Nothing to point at for the survey as a whole or for depths it does not reach.
    if (flag.kind == QualityFlag::NoReadings || flag.kind == QualityFlag::Header || flag.kind == QualityFlag::CutShort)
        return std::nullopt;
    // A flag for one channel carries its own value; any other sits at channel 0's reading on the
    // nearest line with readings, or at 0 when there is none.
    if (flag.channel >= 0)
        return QPointF(flag.value, flag.depth);
    const SurveyLine *nearest = nullptr;
    for (const SurveyLine &l : survey.lines)
        if (!l.missing() && (!nearest || std::abs(l.depth - flag.depth) < std::abs(nearest->depth - flag.depth)))
            nearest = &l;
    return QPointF(nearest ? nearest->reading(0).value() : 0, flag.depth);
}

DepthPlot surveyDepthPlot(const Survey &survey, const QList<QualityFlag> &flags, const QList<int> &channels)
{
    DepthPlot plot;
    plot.title = QStringLiteral("Readings");
    plot.valueLabel = QStringLiteral("reading (units)");
    // The axis reaches the survey's full depth even where the deepest lines are missing.
    plot.deepest = survey.depth();
    for (int c : channels) {
        // One series per channel asked for, missing lines left out.
        PlotSeries s{channelName(c), channelColor(c), {}};
        for (const SurveyLine &l : survey.lines)
            if (!l.missing())
                s.points << QPointF(l.reading(c).value(), l.depth);
        plot.series << s;
    }
    for (const QualityFlag &f : flags)
        if (f.channel < 0 || channels.contains(f.channel))
            if (const auto p = flagPlace(survey, f))
                plot.marks << *p;
    return plot;
}

DepthPlot comparisonDepthPlot(const Comparison &comparison)
{
    DepthPlot plot;
    // Millimetres come from the tube's own setting when it reduces the data itself, otherwise from
    // whether a probe constant is set.
    const bool mm = comparison.tubeOwn ? comparison.tubeMillimetres : comparison.probeConstant.has_value();
    plot.title = QStringLiteral("Cumulative change against the baseline");
    plot.valueLabel = mm ? QStringLiteral("displacement (mm)") : QStringLiteral("reading units");
    for (int c = 0; c < 2; ++c) {
        // The tube's own reduction names its axes A and B.
        PlotSeries s{comparison.tubeOwn ? (c ? QStringLiteral("B") : QStringLiteral("A")) : channelName(c),
                     channelColor(c), {}};
        for (const ComparisonRow &r : comparison.rows) {
            s.points << QPointF(comparison.shownCumulative(r, c), r.depth);
            if (r.jump[c])
                plot.marks << s.points.last();
        }
        plot.series << s;
    }
    if (!comparison.rows.isEmpty())
        plot.deepest = comparison.rows.first().depth;
    return plot;
}

ReportInput reportInput(const Survey &survey)
{
    ReportInput in;
    in.survey = survey;
    in.flags = checkSurvey(survey);
    return in;
}

void paintReport(QPainter &painter, const QRectF &page, const ReportInput &in)
{
    const Survey &s = in.survey;
    painter.save();
    const ReportPage frame = startReportPage(painter, page);
    const QFont &font = frame.font;
    const QFontMetricsF &fm = frame.fm;
    const double line = frame.line;
    const double margin = frame.margin;
    QRectF body = frame.body;
    // The footer: the program and its version, the page number.
    painter.setPen(Qt::darkGray);
    painter.drawText(QRectF(body.left(), body.bottom() - line, body.width(), line), Qt::AlignLeft,
                     QStringLiteral("marvoLEX Manager %1").arg(QStringLiteral(MARVOLEX_VERSION)));
    painter.drawText(QRectF(body.left(), body.bottom() - line, body.width(), line), Qt::AlignRight,
                     QStringLiteral("Page 1 of 1"));
    painter.setPen(Qt::black);
    // The body stops two lines above the footer so nothing drawn later runs into it.
    body.setBottom(body.bottom() - 2 * line);

    QFont big = font;
    // The title is half as big again: 40 px body text gives 60 px.
    big.setPixelSize(font.pixelSize() * 3 / 2);
    big.setBold(true);
    painter.setFont(big);
    const double bigLine = QFontMetricsF(big).height();
    painter.drawText(QRectF(body.left(), body.top(), body.width(), bigLine), Qt::AlignLeft,
                     QStringLiteral("Survey report: ") + surveyTitle(s));
    painter.setFont(font);
    double y = body.top() + bigLine + line * 0.5;

    // The header in two columns of caption: value.
    const QList<HeaderItem> items = headerItems(s);
    const double colWidth = body.width() / 2;
    QFont boldFont = font;
    boldFont.setBold(true);
    // All values start at the width of a bold "Readout:" plus one line, so they line up down each
    // column.
    const double captionWidth = QFontMetricsF(boldFont).horizontalAdvance(QStringLiteral("Readout:")) + line;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Items fill left then right: item 3 goes to the second row's right column.
        const double x = body.left() + (i % 2) * colWidth;
        const double rowY = y + (i / 2) * line;
        QFont b = font;
        b.setBold(true);
        painter.setFont(b);
        painter.drawText(QPointF(x, rowY + fm.ascent()), items[i].caption + u':');
        painter.setFont(font);
        painter.drawText(QPointF(x + captionWidth, rowY + fm.ascent()), items[i].value);
    }
    // Rows are rounded up: 5 items take 3 rows.
    y += ((items.size() + 1) / 2) * line + line * 0.5;
    painter.drawText(QPointF(body.left(), y + fm.ascent()),
                     QStringLiteral("Downloaded: %1").arg(downloadedText(s)));
    y += line;
    const QRectF verdictRect(body.left(), y, body.width(), line * 3);
    QRectF used;
    // The verdict is wrapped within at most three lines, and y moves down by the height it used.
    painter.drawText(verdictRect, Qt::TextWordWrap, QStringLiteral("Check: ") + verdict(s, in.flags), &used);
    y += used.height() + line * 0.3;
    if (in.comparison) {
        const QString what = in.comparison->noDepthInCommon()
            ? noDepthInCommonText
            : QStringLiteral("Compared with the baseline %1: %2 depths in common")
                  .arg(in.baselineText)
                  .arg(in.comparison->rows.size())
                  + (in.comparison->tubeOwn ? QStringLiteral("; ") + in.comparison->tubeTitle : QString());
        painter.drawText(QRectF(body.left(), y, body.width(), line * 2), Qt::TextWordWrap, what, &used);
        y += used.height();
    }
    y += line;
    painter.setPen(QPen(Qt::gray, 0));
    painter.drawLine(QPointF(body.left(), y - line / 2), QPointF(body.right(), y - line / 2));
    painter.setPen(Qt::black);

    // The plots share what is left of the page.
    const QRectF plots(body.left(), y, body.width(), body.bottom() - y);
    const DepthPlot readings = surveyDepthPlot(s, in.flags, {0, 1});
    // With depths in common the two plots share the width with a one-line gap; otherwise the
    // readings take it all.
    if (in.comparison && !in.comparison->noDepthInCommon()) {
        const double gap = line;
        const double w = (plots.width() - gap) / 2;
        drawDepthPlot(painter, QRectF(plots.left(), plots.top(), w, plots.height()), readings);
        drawDepthPlot(painter, QRectF(plots.left() + w + gap, plots.top(), w, plots.height()),
                      comparisonDepthPlot(*in.comparison));
    } else {
        drawDepthPlot(painter, plots, readings);
    }
    painter.restore();
}

bool writeReportPdf(const QString &path, const ReportInput &input, QString *error)
{
    return writePdfPages(
        path, QStringLiteral("Survey report: ") + surveyTitle(input.survey), 1,
        [&](QPainter &painter, const QRectF &page, int) { paintReport(painter, page, input); }, error);
}
