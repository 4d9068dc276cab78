/*
 * Builds the HTML of a published site as plain strings: an index page with one row per tube, and a
 * page per tube with its settings, three cumulative profiles, a time history and a table of its
 * surveys. Each page is head(), then a body added in order, then footer(), encoded as UTF-8 at the
 * end. Charts are filled in as SvgChart values and turned into inline SVG by svgChart. The class
 * names written here ("state-…", "number", "newest", "overdue", "charts") are the ones
 * siteStylesheet styles, so renaming one means changing both.
 */
#include "sitepages.h"

#include "htmltext.h"
#include "svgchart.h"

#include <QLocale>

#include <cmath>

namespace {

// The colours of the alert and alarm lines in the charts; the alarm one is the same red as the
// .state-alarm background in the stylesheet.
const QColor alertColor(0xE6, 0x8A, 0x00);
const QColor alarmColor(0xC6, 0x28, 0x28);

// Gives "state-" and the level's word, such as "state-alarm". The stylesheet has rules only for
// alarm, alert and normal, so any other word leaves the cell uncoloured.
QString stateClass(TubeState::Level level)
{
    return QStringLiteral("state-") + tubeLevelWord(level);
}

// Trimmed so that stray spaces in the archive's names do not show in the page title and heading,
// giving for example "client, site, tube 7".
QString tubeTitle(const TubeOverviewRow &r)
{
    return QStringLiteral("%1, %2, tube %3").arg(r.client.trimmed(), r.site.trimmed(), r.tube.trimmed());
}

// The stylesheet is linked by its bare name, so each page must sit in the same folder as
// style.css, as publishSite writes them.
QString head(const QString &title)
{
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                          "<title>%1</title>\n<link rel=\"stylesheet\" href=\"%2\">\n</head>\n<body>\n")
        .arg(htmlText(title), QLatin1String(siteStylesheetName));
}

// The filter part appears only when a filter is set. The time is written in whatever time spec
// `made` carries, as dd/MM/yyyy HH:mm.
QString footer(const SiteInfo &site)
{
    return QStringLiteral("<footer>\n<p>From the archive <span class=\"archive\">%1</span>%2, made on %3 by marvoLEX "
                          "Manager.</p>\n</footer>\n</body>\n</html>\n")
        .arg(htmlText(site.archiveName),
             site.filter.isEmpty() ? QString()
                                   : QStringLiteral(" (tubes matching \u201C%1\u201D)").arg(htmlText(site.filter)),
             htmlText(site.made.toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
}

// The text is escaped, but the class is put in as given. An empty class gives a bare <td>.
QString cell(const QString &text, const QString &cls = {})
{
    return (cls.isEmpty() ? QStringLiteral("<td>") : QStringLiteral("<td class=\"%1\">").arg(cls)) + htmlText(text)
        + QStringLiteral("</td>");
}

// The levels of the cumulative resultant as lines.
QList<SvgLevel> resultantLevels(const TubeHistory &h)
{
    // Only the thresholds that are set become levels, alert before alarm. svgChart uses that order
    // to stack their labels in the profile chart, so the alert label sits lowest.
    QList<SvgLevel> levels;
    if (h.settings.alert)
        levels << SvgLevel{QStringLiteral("alert ") + tubeValueText(*h.settings.alert, h.millimetres),
                           *h.settings.alert, alertColor};
    if (h.settings.alarm)
        levels << SvgLevel{QStringLiteral("alarm ") + tubeValueText(*h.settings.alarm, h.millimetres),
                           *h.settings.alarm, alarmColor};
    return levels;
}

// Three profile charts side by side: A, B and the resultant. Excluded surveys and surveys without
// depths are left out of every chart.
QString profiles(const TubeHistory &h)
{
    QList<const TubeSurveyResult *> shown;
    for (const TubeSurveyResult &r : h.surveys)
        if (!r.excluded && !r.depths.isEmpty())
            shown << &r;
    const QString unit = h.unit();
    SvgChart charts[3];
    const QString titles[3] = {QStringLiteral("Cumulative A"), QStringLiteral("Cumulative B"),
                               QStringLiteral("Cumulative resultant")};
    for (int k = 0; k < 3; ++k) {
        charts[k].title = titles[k];
        charts[k].xLabel = QStringLiteral("displacement (%1)").arg(unit);
        charts[k].yLabel = QStringLiteral("depth (m)");
        charts[k].depthDown = true;
        charts[k].width = 300;
        charts[k].height = 440;
    }
    // Levels go only on the resultant chart, because the thresholds are compared with the
    // resultant.
    charts[2].levels = resultantLevels(h);
    const TubeSurveyResult *newest = h.newest();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const TubeSurveyResult &r = *shown[i];
        // This compares addresses. It finds the newest survey only because `shown` points into
        // h.surveys, where newest() also points. When the newest survey is excluded, no line is
        // bold.
        const bool last = &r == newest;
        for (int k = 0; k < 3; ++k) {
            SvgLine l;
            l.name = QStringLiteral("survey %1, %2").arg(r.id).arg(tubeWhenText(r));
            // The shade follows the survey's place among the shown surveys: the first is lightest
            // and the last darkest (surveyShade). The newest survey gets a fixed navy and a wider
            // stroke instead.
            l.color = last ? QColor(0x10, 0x20, 0x50) : surveyShade(int(i), int(shown.size()));
            l.width = last ? 2.6 : 1;
            for (const TubeDepth &d : r.depths)
                l.points << QPointF(k < 2 ? d.cumulative[k] : d.resultant, d.depth);
            charts[k].lines << l;
        }
    }
    QString out = QStringLiteral("<div class=\"charts\">\n");
    for (const SvgChart &c : charts)
        out += svgChart(c);
    return out + QStringLiteral("</div>\n");
}

// One line of each usable survey's largest resultant, placed at its time in milliseconds since the
// epoch. The newest survey is drawn a second time as a one-point line on top, wider, so that it
// stands out among the dots.
QString timeHistory(const TubeHistory &h)
{
    SvgChart c;
    c.title = QStringLiteral("Largest cumulative resultant against date");
    c.xLabel = QStringLiteral("survey date");
    c.yLabel = h.unit();
    c.xIsTime = true;
    c.width = 640;
    c.height = 300;
    c.levels = resultantLevels(h);
    SvgLine l;
    l.name = QStringLiteral("largest cumulative resultant");
    l.color = QColor(0x10, 0x20, 0x50);
    l.width = 1.5;
    l.dots = true;
    const TubeSurveyResult *newest = h.newest();
    SvgLine last;
    for (const TubeSurveyResult &r : h.surveys) {
        // Excluded surveys, surveys with no depth in common with the baseline, and surveys without
        // a valid date are skipped, since they have no value or cannot be placed on the time axis.
        if (r.excluded || r.noDepthInCommon || !r.when.isValid())
            continue;
        const QPointF p(double(r.when.toMSecsSinceEpoch()), r.largest);
        l.points << p;
        if (&r == newest) {
            last.name = QStringLiteral("survey %1, %2 (newest)").arg(r.id).arg(tubeWhenText(r));
            last.color = l.color;
            last.width = 3;
            last.dots = true;
            last.points << p;
        }
    }
    c.lines << l;
    // The extra line is added only when the newest survey passed the filter above.
    if (!last.points.isEmpty())
        c.lines << last;
    return svgChart(c);
}

// A dash when no bias correction was applied; otherwise both corrections to three decimals, such
// as "A 0.125, B -0.040".
QString correctionText(const TubeSurveyResult &r)
{
    if (!r.corrected)
        return QStringLiteral("-");
    return QStringLiteral("A %1, B %2").arg(QString::number(r.correction[0], 'f', 3), QString::number(r.correction[1], 'f', 3));
}

// Every survey gets a row, the excluded ones too. Those rows and the rows without a common depth
// fill the seven value columns with one spanning cell, so each row still has nine cells.
QString surveysTable(const TubeHistory &h)
{
    QString t = QStringLiteral(
        "<table class=\"surveys\">\n<thead><tr><th>Survey</th><th>Date</th><th>Largest</th><th>At</th>"
        "<th>Bearing</th><th>Rate</th><th>At</th><th>State</th><th>Bias correction</th></tr></thead>\n<tbody>\n");
    const TubeSurveyResult *newest = h.newest();
    for (const TubeSurveyResult &r : h.surveys) {
        // Marks the newest row, which the stylesheet sets in bold (tr.newest td).
        QString cls = &r == newest ? QStringLiteral("newest") : QString();
        t += cls.isEmpty() ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"%1\">").arg(cls);
        t += cell(QString::number(r.id) + (r.baseline ? QStringLiteral(" (baseline)") : QString()));
        t += cell(tubeWhenText(r));
        if (r.excluded || r.noDepthInCommon) {
            t += QStringLiteral("<td colspan=\"7\">%1</td></tr>\n")
                     .arg(r.excluded ? QStringLiteral("excluded") : QStringLiteral("no depth in common with the baseline"));
            continue;
        }
        t += cell(tubeValueText(r.largest, h.millimetres), QStringLiteral("number"));
        t += cell(QString::number(r.largestDepth, 'f', 1) + QStringLiteral(" m"), QStringLiteral("number"));
        t += cell(bearingText(r.largestBearing), QStringLiteral("number"));
        // Without a rate, both the rate cell and its depth cell show a dash.
        t += cell(r.rate ? tubeRateText(*r.rate, h.millimetres) : QStringLiteral("-"), QStringLiteral("number"));
        t += cell(r.rate ? QString::number(r.rateDepth, 'f', 1) + QStringLiteral(" m") : QStringLiteral("-"),
                  QStringLiteral("number"));
        t += cell(r.state.text, stateClass(r.state.level));
        t += cell(correctionText(r));
        t += QStringLiteral("</tr>\n");
    }
    return t + QStringLiteral("</tbody>\n</table>\n");
}

} // namespace

// These rules style the classes that the pages and svgChart write: number, newest, overdue, the
// state classes, the charts box and the chart, grid, frame, title and level parts of the SVG.
QByteArray siteStylesheet()
{
    return QByteArrayLiteral(
        "body { font-family: sans-serif; margin: 1.5em; color: #1a1a1a; background: #fff; }\n"
        "h1 { font-size: 1.5em; margin: 0 0 .3em; }\n"
        "h2 { font-size: 1.15em; margin: 1.5em 0 .5em; }\n"
        "nav a, td a { color: #0b4f9c; }\n"
        "table { border-collapse: collapse; margin: .5em 0; }\n"
        "th, td { border: 1px solid #c8c8c8; padding: .25em .6em; text-align: left; white-space: nowrap; }\n"
        "th { background: #eef1f5; }\n"
        "td.number { text-align: right; }\n"
        "tr.newest td { font-weight: bold; }\n"
        ".state-alarm { background: #c62828; color: #fff; font-weight: bold; }\n"
        ".state-alert { background: #ffb300; color: #1a1a1a; font-weight: bold; }\n"
        ".state-normal { background: #e3f2e1; color: #1b5e20; }\n"
        "td.overdue { color: #c62828; font-weight: bold; }\n"
        "p.state { display: inline-block; padding: .3em .8em; border-radius: .3em; }\n"
        "dl.settings { display: grid; grid-template-columns: max-content auto; gap: .2em 1em; }\n"
        "dl.settings dt { font-weight: bold; }\n"
        "dl.settings dd { margin: 0; }\n"
        ".charts { display: flex; flex-wrap: wrap; gap: 1em; }\n"
        "svg.chart { background: #fff; font-size: 11px; font-family: sans-serif; }\n"
        "svg.chart .grid line { stroke: #e2e2e2; stroke-width: 1; }\n"
        "svg.chart .frame { fill: none; stroke: #555; stroke-width: 1; }\n"
        "svg.chart .chart-title { font-size: 13px; font-weight: bold; }\n"
        "svg.chart .level { stroke-width: 1.5; stroke-dasharray: 6 4; }\n"
        "footer { margin-top: 2em; color: #555; font-size: .9em; }\n");
}

QByteArray siteIndexPage(const SiteInfo &site, const QList<TubeOverviewRow> &rows)
{
    QString p = head(QStringLiteral("Tubes"));
    // The summary is followed by a full stop, so overviewSummary's text must not end with one.
    p += QStringLiteral("<header>\n<h1>Tubes</h1>\n<p class=\"summary\">%1.</p>\n</header>\n<main>\n").arg(htmlText(overviewSummary(rows)));
    p += QStringLiteral("<table class=\"tubes\">\n<thead><tr>");
    for (const QString &c : overviewColumns())
        p += QStringLiteral("<th>%1</th>").arg(htmlText(c));
    p += QStringLiteral("</tr></thead>\n<tbody>\n");
    for (const TubeOverviewRow &r : rows) {
        const QStringList cells = overviewCells(r);
        p += QStringLiteral("<tr>");
        // Cells are styled by their position, so these indices follow the order of
        // overviewColumns: 0 is the state-coloured cell, 3 links to the tube's page, the last is
        // marked when overdue, and 4 and 6 to 10 are right-aligned numbers. A change of column
        // order must be made here too.
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i == 0)
                p += cell(cells[i], stateClass(r.state.level));
            else if (i == 3)
                p += QStringLiteral("<td><a href=\"%1\">%2</a></td>")
                         .arg(tubePageFileName(r.client, r.site, r.tube), htmlText(cells[i]));
            else if (i == cells.size() - 1 && r.overdue())
                p += cell(cells[i], QStringLiteral("overdue"));
            else
                p += cell(cells[i], i == 4 || (i >= 6 && i <= 10) ? QStringLiteral("number") : QString());
        }
        p += QStringLiteral("</tr>\n");
    }
    p += QStringLiteral("</tbody>\n</table>\n</main>\n");
    p += footer(site);
    return p.toUtf8();
}

QByteArray siteTubePage(const SiteInfo &site, const TubeOverviewRow &row, const TubeHistory &h)
{
    QString p = head(QStringLiteral("Tube ") + tubeTitle(row));
    p += QStringLiteral("<header>\n<nav><a href=\"%1\">All tubes</a></nav>\n<h1>%2</h1>\n")
             .arg(QLatin1String(siteIndexName), htmlText(tubeTitle(row)));
    // The class always follows the row's level. The text falls back to a fixed phrase when nothing
    // has been worked out yet.
    p += QStringLiteral("<p class=\"state %1\">%2</p>\n")
             .arg(stateClass(row.state.level), htmlText(row.worked ? row.state.text : QStringLiteral("no displacement worked out yet")));
    // The first arg() fills %1 with the survey count; the multi-argument arg() then fills %2 to %5
    // in order.
    p += QStringLiteral("<p>%1 surveys; last survey %2 (%3 days ago); survey interval %4, %5.</p>\n</header>\n<main>\n")
             .arg(row.surveys)
             .arg(htmlText(overviewLastText(row)), htmlText(overviewDaysText(row)), htmlText(overviewIntervalText(row)),
                  htmlText(overviewDueText(row)));
    p += QStringLiteral("<section>\n<h2>Settings</h2>\n<dl class=\"settings\">\n");
    for (const QString &line : tubeSettingsLines(h)) {
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        // Split at the first ": ", so a colon and space inside the value stays in the value.
        p += QStringLiteral("<dt>%1</dt><dd>%2</dd>\n").arg(htmlText(line.left(colon)), htmlText(line.mid(colon + 2)));
    }
    p += QStringLiteral("</dl>\n</section>\n");
    p += QStringLiteral("<section>\n<h2>Cumulative displacement</h2>\n<p>Depth downward; the newest survey bold, older ones lighter.</p>\n");
    p += profiles(h);
    p += QStringLiteral("</section>\n<section>\n<h2>Time history</h2>\n");
    p += timeHistory(h);
    p += QStringLiteral("</section>\n<section>\n<h2>Surveys</h2>\n");
    p += surveysTable(h);
    p += QStringLiteral("</section>\n</main>\n");
    p += footer(site);
    return p.toUtf8();
}
