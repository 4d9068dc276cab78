/*
 * Summarises each tube for an overview from its history's newest result and renders the rows as a
 * terminal table, a CSV file and a one-line summary. tubeOverviewRow fills a row, and
 * sortTubeOverview puts alarms first, then alerts, then the rest, each group ordered by client,
 * site and tube. overviewColumns and overviewCells give the display columns in the same order, and
 * tubeOverviewTable depends on their positions. Unknown values show as "-" in text and as empty
 * cells in the CSV.
 */
#include "overview.h"
#include "csv.h"

#include <algorithm>

namespace {

QString trimmedName(const QString &s) { return s.trimmed(); }

// A name for the terminal: no control character reaches it.
QString printable(QString s)
{
    for (QChar &c : s)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = u'?';
    return s.trimmed();
}

int rank(const TubeOverviewRow &r)
{
    // Alarm sorts before alert, and everything else after both.
    return r.state.level == TubeState::Alarm ? 0 : r.state.level == TubeState::Alert ? 1 : 2;
}

int compareNames(const QString &a, const QString &b)
{
    // Case-insensitive on trimmed names, with an exact comparison to break ties, so "Acme" and
    // "ACME" always sort the same way.
    const int c = QString::compare(a.trimmed(), b.trimmed(), Qt::CaseInsensitive);
    return c ? c : QString::compare(a, b);
}

QByteArray number(double v, int decimals) { return QByteArray::number(v, 'f', decimals); }

} // namespace

TubeOverviewRow tubeOverviewRow(const QString &client, const QString &site, const QString &tube, int surveys,
                                const TubeHistory &h, QDate today)
{
    TubeOverviewRow r;
    r.client = client;
    r.site = site;
    r.tube = tube;
    r.surveys = surveys;
    r.millimetres = h.millimetres;
    r.interval = h.settings.interval;
    const TubeSurveyResult *n = h.newest();
    // Without a newest result only the names, counts, unit and interval are set, and the state
    // keeps its default.
    if (!n)
        return r;
    r.newestId = n->id;
    r.last = n->when;
    r.lastNotReal = n->timeNotReal;
    // Days since the newest survey are known only when both dates are valid. They are negative
    // when that survey is dated after today.
    if (n->when.isValid() && today.isValid())
        r.daysSince = int(n->when.date().daysTo(today));
    // Figures count only when the newest survey shares a depth with the baseline and the history
    // has a baseline. Otherwise the state reads "normal".
    r.worked = !n->noDepthInCommon && h.baselineId;
    if (r.worked) {
        r.state = n->state;
        r.largest = n->largest;
        r.largestDepth = n->largestDepth;
        r.rate = n->rate;
        r.rateDepth = n->rateDepth;
    } else {
        r.state.text = QStringLiteral("normal");
    }
    // Due time is the interval minus days since, e.g. interval 30 and 35 days since give -5, shown
    // as "overdue 5 days".
    if (r.interval && r.daysSince)
        r.dueIn = *r.interval - *r.daysSince;
    return r;
}

void sortTubeOverview(QList<TubeOverviewRow> &rows)
{
    // Stable, so rows that compare equal keep their given order.
    std::stable_sort(rows.begin(), rows.end(), [](const TubeOverviewRow &a, const TubeOverviewRow &b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        if (const int c = compareNames(a.client, b.client))
            return c < 0;
        if (const int c = compareNames(a.site, b.site))
            return c < 0;
        return compareNames(a.tube, b.tube) < 0;
    });
}

QString tubesCounted(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 tube") : QStringLiteral("%1 tubes").arg(n);
}

QString overviewSummary(const QList<TubeOverviewRow> &rows)
{
    int alarm = 0, alert = 0, overdue = 0;
    for (const TubeOverviewRow &r : rows) {
        alarm += r.state.level == TubeState::Alarm;
        alert += r.state.level == TubeState::Alert;
        overdue += r.overdue();
    }
    return QStringLiteral("%1: %2 in alarm, %3 in alert, %4 overdue").arg(tubesCounted(rows.size())).arg(alarm).arg(alert).arg(overdue);
}

QString tubeLevelWord(TubeState::Level level)
{
    switch (level) {
    case TubeState::Alarm:
        return QStringLiteral("alarm");
    case TubeState::Alert:
        return QStringLiteral("alert");
    case TubeState::Normal:
        break;
    }
    return QStringLiteral("normal");
}

TubeState::Level worstLevel(const QList<TubeOverviewRow> &rows)
{
    TubeState::Level worst = TubeState::Normal;
    for (const TubeOverviewRow &r : rows)
        worst = std::max(worst, r.state.level);
    return worst;
}

QString overviewLastText(const TubeOverviewRow &r)
{
    if (!r.last.isValid())
        return QStringLiteral("-");
    // "(downloaded)" marks a time that is not the survey's real time.
    return r.last.toString(QStringLiteral("dd/MM/yy HH:mm")) + (r.lastNotReal ? QStringLiteral(" (downloaded)") : QString());
}

QString overviewDaysText(const TubeOverviewRow &r)
{
    return r.daysSince ? QString::number(*r.daysSince) : QStringLiteral("-");
}

QString overviewLargestText(const TubeOverviewRow &r)
{
    return r.worked ? tubeValueText(r.largest, r.millimetres) : QStringLiteral("-");
}

QString overviewLargestDepthText(const TubeOverviewRow &r)
{
    return r.worked ? QString::number(r.largestDepth, 'f', 1) + QStringLiteral(" m") : QStringLiteral("-");
}

QString overviewRateText(const TubeOverviewRow &r)
{
    // Rate columns need both a worked row and a known rate.
    return r.worked && r.rate ? tubeRateText(*r.rate, r.millimetres) : QStringLiteral("-");
}

QString overviewRateDepthText(const TubeOverviewRow &r)
{
    return r.worked && r.rate ? QString::number(r.rateDepth, 'f', 1) + QStringLiteral(" m") : QStringLiteral("-");
}

QString overviewIntervalText(const TubeOverviewRow &r)
{
    if (!r.interval)
        return QStringLiteral("-");
    return *r.interval == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(*r.interval);
}

QString overviewDueText(const TubeOverviewRow &r)
{
    // Positive shows "due in", zero shows "due today", and negative shows "overdue".
    if (!r.dueIn)
        return QStringLiteral("-");
    const int d = *r.dueIn;
    auto days = [](int n) { return n == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(n); };
    if (d > 0)
        return QStringLiteral("due in ") + days(d);
    if (d == 0)
        return QStringLiteral("due today");
    return QStringLiteral("overdue ") + days(-d);
}

QStringList overviewColumns()
{
    return {QStringLiteral("State"),   QStringLiteral("Client"),       QStringLiteral("Site"),
            QStringLiteral("Tube"),    QStringLiteral("Surveys"),      QStringLiteral("Last survey"),
            QStringLiteral("Days since"), QStringLiteral("Largest"),   QStringLiteral("At"),
            QStringLiteral("Rate"),    QStringLiteral("At"),           QStringLiteral("Interval"),
            QStringLiteral("Due")};
}

QStringList overviewCells(const TubeOverviewRow &r)
{
    return {tubeLevelWord(r.state.level),
            trimmedName(r.client),
            trimmedName(r.site),
            trimmedName(r.tube),
            QString::number(r.surveys),
            overviewLastText(r),
            overviewDaysText(r),
            overviewLargestText(r),
            overviewLargestDepthText(r),
            overviewRateText(r),
            overviewRateDepthText(r),
            overviewIntervalText(r),
            overviewDueText(r)};
}

QString tubeOverviewTable(const QList<TubeOverviewRow> &rows)
{
    QList<QStringList> table{overviewColumns()};
    // Column names are lower-cased for the terminal.
    for (QString &c : table.first())
        c = c.toLower();
    for (const TubeOverviewRow &r : rows) {
        QStringList cells = overviewCells(r);
        // Cells 1 to 3 are client, site and tube, the only free text.
        for (int i = 1; i <= 3; ++i)
            cells[i] = printable(cells[i]);
        table << cells;
    }
    const qsizetype columns = table.first().size();
    QList<qsizetype> width(columns, 0);
    for (const QStringList &row : table)
        for (qsizetype i = 0; i < columns; ++i)
            width[i] = std::max(width[i], row[i].size());
    QString out;
    for (const QStringList &row : table) {
        QString line;
        for (qsizetype i = 0; i < columns; ++i) {
            if (i)
                line += QStringLiteral("  ");
            // Numbers to the right, words to the left.
            const bool right = i == 4 || i == 6 || i == 7 || i == 8 || i == 9 || i == 10;
            line += right ? row[i].rightJustified(width[i]) : row[i].leftJustified(width[i]);
        }
        // Trailing blanks from left-justified last columns are dropped.
        while (line.endsWith(u' '))
            line.chop(1);
        out += line + u'\n';
    }
    return out;
}

QByteArray tubeOverviewCsv(const QList<TubeOverviewRow> &rows)
{
    QByteArray csv = "state,client,site,tube,surveys,last_survey,days_since,largest,largest_depth_m,rate,"
                     "rate_depth_m,unit,interval_days,due_in_days,state_text\r\n";
    for (const TubeOverviewRow &r : rows) {
        QList<QByteArray> cells;
        // Only names and the state text can hold commas or formula starts, so only they go through
        // csvTextCell. Largest has three decimals, rate has four and dates follow the yyyy-MM-dd
        // order.
        cells << tubeLevelWord(r.state.level).toUtf8() << csvTextCell(trimmedName(r.client))
              << csvTextCell(trimmedName(r.site)) << csvTextCell(trimmedName(r.tube)) << QByteArray::number(r.surveys)
              << (r.last.isValid() ? r.last.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toUtf8() : QByteArray())
              << (r.daysSince ? QByteArray::number(*r.daysSince) : QByteArray())
              << (r.worked ? number(r.largest, 3) : QByteArray())
              << (r.worked ? number(r.largestDepth, 1) : QByteArray())
              << (r.worked && r.rate ? number(*r.rate, 4) : QByteArray())
              << (r.worked && r.rate ? number(r.rateDepth, 1) : QByteArray())
              << (r.millimetres ? QByteArray("mm") : QByteArray("reading units"))
              << (r.interval ? QByteArray::number(*r.interval) : QByteArray())
              << (r.dueIn ? QByteArray::number(*r.dueIn) : QByteArray()) << csvTextCell(r.state.text);
        csv += cells.join(',') + "\r\n";
    }
    return csv;
}
