#pragma once

#include "survey/tube.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One row of the tubes overview: a tube at a glance, from its history.
// The same rows make the Tubes window, `marvolex-cli tubes` and the index
// page of a published site.
struct TubeOverviewRow
{
    QString client, site, tube; // exactly as read (the unit's padding kept)
    int surveys = 0;            // every survey of the tube, excluded ones too
    std::optional<qint64> newestId; // the newest survey that is not excluded
    QDateTime last;             // its date and time (invalid: none, or no date)
    bool lastNotReal = false;   // placed by its first download
    std::optional<int> daysSince;
    bool worked = false;        // the newest survey's displacements are known
    TubeState state;            // of the newest survey (normal when not worked out)
    bool millimetres = false;
    double largest = 0, largestDepth = 0;
    std::optional<double> rate;
    double rateDepth = 0;
    std::optional<int> interval; // days
    std::optional<int> dueIn;    // days until the next survey is due; below 0 overdue

    bool overdue() const { return dueIn && *dueIn < 0; }
};

// The row of a tube from its history, on `today`.
TubeOverviewRow tubeOverviewRow(const QString &client, const QString &site, const QString &tube,
                                int surveys, const TubeHistory &history, QDate today);

// Worst first (alarm, alert, normal), then by client, site and tube.
void sortTubeOverview(QList<TubeOverviewRow> &rows);

// "alarm", "alert", "normal"
QString tubeLevelWord(TubeState::Level level);
// The worst level of the rows (Normal when there are none).
TubeState::Level worstLevel(const QList<TubeOverviewRow> &rows);

// "1 tube", "3 tubes".
QString tubesCounted(qsizetype n);
// "3 tubes: 1 in alarm, 1 in alert, 2 overdue", as the window and the site
// sum the rows up.
QString overviewSummary(const QList<TubeOverviewRow> &rows);

// The texts of a row's cells, as every front end shows them.
QString overviewLastText(const TubeOverviewRow &r);      // "13/05/24 10:45" or "-"
QString overviewDaysText(const TubeOverviewRow &r);      // "3" or "-"
QString overviewLargestText(const TubeOverviewRow &r);   // "12.3 mm" or "-"
QString overviewLargestDepthText(const TubeOverviewRow &r); // "12.5 m" or "-"
QString overviewRateText(const TubeOverviewRow &r);      // "0.52 mm/day" or "-"
QString overviewRateDepthText(const TubeOverviewRow &r);
QString overviewIntervalText(const TubeOverviewRow &r);  // "7 days" or "-"
QString overviewDueText(const TubeOverviewRow &r);       // "due in 3 days", "due today", "overdue 2 days", "-"

// The column captions, state first, and a row's cells in that order.
QStringList overviewColumns();
QStringList overviewCells(const TubeOverviewRow &r);

// The rows as the terminal shows them: a header line, one line a tube,
// columns lined up; control characters in names shown as "?".
QString tubeOverviewTable(const QList<TubeOverviewRow> &rows);
// The rows as CSV (UTF-8, RFC 4180, a formula-looking text with its
// leading "'"), numbers as numbers.
QByteArray tubeOverviewCsv(const QList<TubeOverviewRow> &rows);
