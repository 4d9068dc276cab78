/*
 * Rebuilds a QTableWidget from a tube history on each fill(), one read-only row per survey in the
 * history's order. Excluded surveys and surveys with no depth in common show only the id, the date
 * and the reason, all in grey. The other rows show the largest value, the rate, the state and the
 * corrections, with decimals chosen by the history's unit.
 */
#include "tubesurveytable.h"

#include "tubepage.h"

#include <QHeaderView>
#include <QStyle>

TubeSurveyTable::TubeSurveyTable(QWidget *parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("tubeTable"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->hide();
    // Six rows at least, with the header and a scroll bar.
    setMinimumHeight(horizontalHeader()->sizeHint().height() + 6 * verticalHeader()->defaultSectionSize()
                     + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void TubeSurveyTable::fill(const TubeHistory &h)
{
    const QStringList head{QStringLiteral("Id"),
                           QStringLiteral("Date"),
                           QStringLiteral("Largest (%1)").arg(h.unit()),
                           QStringLiteral("at (m)"),
                           QStringLiteral("Bearing"),
                           QStringLiteral("Rate (%1)").arg(h.rateUnit()),
                           QStringLiteral("at (m)"),
                           QStringLiteral("State"),
                           QStringLiteral("Bias correction A, B")};
    // Clears items and header labels alike, so the labels are set again just after.
    clear();
    setColumnCount(int(head.size()));
    setHorizontalHeaderLabels(head);
    setRowCount(int(h.surveys.size()));
    // Two decimals in mm and one in reading units. For example, a largest of 3.456 shows as "3.46"
    // or "3.5".
    const int decimals = h.millimetres ? 2 : 1;
    for (int row = 0; row < h.surveys.size(); ++row) {
        const TubeSurveyResult &r = h.surveys[row];
        auto set = [&](int col, const QString &text) { setItem(row, col, new QTableWidgetItem(text)); };
        set(0, QString::number(r.id) + (r.baseline ? QStringLiteral(" (baseline)") : QString()));
        set(1, tubeWhenText(r));
        if (r.excluded || r.noDepthInCommon) {
            set(7, r.excluded ? QStringLiteral("excluded") : QStringLiteral("no depth in common with the baseline"));
            // Only the id, date and state cells exist in these rows. item() gives null for the
            // rest, hence the check.
            for (int c = 0; c < head.size(); ++c)
                if (auto *cell = item(row, c))
                    cell->setForeground(Qt::gray);
            continue;
        }
        set(2, QString::number(r.largest, 'f', decimals));
        set(3, QString::number(r.largestDepth, 'f', 1));
        set(4, bearingText(r.largestBearing));
        set(5, r.rate ? QString::number(*r.rate, 'f', 3) : QStringLiteral("-"));
        set(6, r.rate ? QString::number(r.rateDepth, 'f', 1) : QStringLiteral("-"));
        set(7, r.state.text);
        // Colour by level. The bold font below is only for levels other than Normal.
        item(row, 7)->setForeground(tubeStateColor(r.state.level));
        if (r.state.level != TubeState::Normal) {
            QFont f = font();
            f.setBold(true);
            item(row, 7)->setFont(f);
        }
        // Corrections A and B to three decimals, then any further text after a semicolon. For
        // example, {0.1234, -0.05} gives "0.123, -0.050", and an uncorrected survey shows "-".
        const QString more = tubeCorrectionText(r);
        set(8, r.corrected ? QStringLiteral("%1, %2").arg(r.correction[0], 0, 'f', 3).arg(r.correction[1], 0, 'f', 3)
                                 + (more.isEmpty() ? QString() : QStringLiteral("; ") + more)
                           : QStringLiteral("-"));
    }
    // Run after all the rows are filled, so the widths fit the whole history.
    resizeColumnsToContents();
}
