// The Survey window's Compare tab: the survey against its tube's baseline,
// with the tube's own reduction and corrections beside it when it has them.
#include "surveyview.h"

#include "depthchart.h"
#include "report/report.h"

#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Builds a read-only table cell: it is selectable and enabled but not editable, since the flags
// leave out ItemIsEditable; the text is aligned right.
QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// Adds "+" only to positive values; zero shows as "0" and negatives keep their own minus, e.g. 5
// gives "+5" and -3 gives "-3".
QString signedText(int v) { return (v > 0 ? QStringLiteral("+") : QString()) + QString::number(v); }

} // namespace

void SurveyView::setBaseline(const Survey &baseline, std::optional<double> probeConstant, const QString &description)
{
    m_baselineText = description;
    // Works the comparison out here from the two surveys, whereas setComparison takes one already
    // computed; in both cases fillComparison refreshes the tab.
    m_comparison = compareSurveys(m_survey, baseline, probeConstant);
    fillComparison();
}

void SurveyView::setComparison(const Comparison &comparison, const QString &description)
{
    m_baselineText = description;
    m_comparison = comparison;
    fillComparison();
}

void SurveyView::showPlotForTab()
{
    // Page 1 of the plot area, the comparison plot, is shown only while the Compare tab is current
    // and a comparison with shared depths exists; otherwise page 0, the readings plot, is shown.
    const bool compare = m_tabs->currentWidget() == m_comparePane && m_comparison
        && !m_comparison->noDepthInCommon();
    m_plotArea->setCurrentIndex(compare ? 1 : 0);
}

void SurveyView::fillComparison()
{
    // `have` is false both when there is no comparison and when it shares no depth; the table is
    // hidden in both cases, and the note says which one applies.
    const bool have = m_comparison && !m_comparison->noDepthInCommon();
    m_comparisonTable->setVisible(have);
    // This runs before the early returns, so the plot area falls back to the readings plot
    // whenever the comparison is absent or empty.
    showPlotForTab();
    if (!m_comparison) {
        m_compareNote->setText(QStringLiteral("No baseline for this tube"));
        return;
    }
    if (!have) {
        m_compareNote->setText(noDepthInCommonText + QStringLiteral(" (") + m_baselineText + u')');
        return;
    }
    const Comparison &cmp = *m_comparison;
    // A probe constant adds millimetre columns, but only when the tube's own numbers are not
    // shown.
    const bool mm = cmp.probeConstant.has_value();
    m_compareNote->setText(QStringLiteral("Baseline: %1; %2 depths in common%3")
                               .arg(m_baselineText)
                               .arg(cmp.rows.size())
                               .arg(mm ? QStringLiteral("; K = %1").arg(*cmp.probeConstant) : QString())
                           + (cmp.tubeOwn ? QStringLiteral("; A and B as the tube's history has them: ") + cmp.tubeTitle
                                          : QString()));
    m_comparisonPlot->setPlot(comparisonDepthPlot(cmp));
    QStringList titles{QStringLiteral("Depth (m)")};
    // Each channel gets value, baseline, change and cumulative change, plus two mm columns when mm
    // holds without tubeOwn: 1 + 2×6 = 13 columns with them, or 1 + 2×4 = 9 without; tubeOwn adds
    // 4 more for A and B.
    for (const QString n : {QStringLiteral("S1"), QStringLiteral("S2")}) {
        titles << n << n + QStringLiteral(" base") << QStringLiteral("Δ") + n << QStringLiteral("cum Δ") + n;
        if (mm && !cmp.tubeOwn)
            titles << QStringLiteral("Δ") + n + QStringLiteral(" mm") << QStringLiteral("cum ") + n + QStringLiteral(" mm");
    }
    const QString unit = cmp.tubeMillimetres ? QStringLiteral(" mm") : QString();
    if (cmp.tubeOwn)
        for (const QString n : {QStringLiteral("A"), QStringLiteral("B")})
            titles << QStringLiteral("Δ") + n + unit << QStringLiteral("cum ") + n + unit;
    m_comparisonTable->setColumnCount(int(titles.size()));
    m_comparisonTable->setHorizontalHeaderLabels(titles);
    m_comparisonTable->verticalHeader()->setVisible(false);
    m_comparisonTable->setRowCount(int(cmp.rows.size()));
    for (qsizetype i = 0; i < cmp.rows.size(); ++i) {
        // Rows are filled in reverse order of cmp.rows, so the last comparison row appears at the
        // top of the table.
        const ComparisonRow &r = cmp.rows[cmp.rows.size() - 1 - i];
        // col advances in the same order in which the titles were built; these branches must stay
        // in step with the header code above, or cells land under the wrong headings.
        int col = 0;
        m_comparisonTable->setItem(int(i), col++, cell(QString::number(r.depth, 'f', 1)));
        for (int c = 0; c < 2; ++c) {
            m_comparisonTable->setItem(int(i), col++, cell(signedText(r.value[c])));
            m_comparisonTable->setItem(int(i), col++, cell(signedText(r.base[c])));
            auto *change = cell(signedText(r.change[c]));
            // A change flagged as a jump is drawn red and gets a tooltip; every other cell keeps
            // the default colour.
            if (r.jump[c]) {
                change->setForeground(Qt::red);
                change->setToolTip(QStringLiteral("the change jumps against both neighbours"));
            }
            m_comparisonTable->setItem(int(i), col++, change);
            m_comparisonTable->setItem(int(i), col++, cell(signedText(r.cumulative[c])));
            if (mm && !cmp.tubeOwn) {
                m_comparisonTable->setItem(int(i), col++, cell(QString::number(cmp.millimetres(r.change[c]), 'f', 2)));
                m_comparisonTable->setItem(int(i), col++, cell(QString::number(cmp.millimetres(r.cumulative[c]), 'f', 2)));
            }
        }
        for (int c = 0; cmp.tubeOwn && c < 2; ++c) {
            // Tube values show two decimals in millimetres and one otherwise; depths that are not
            // in the tube's history show "-".
            const int decimals = cmp.tubeMillimetres ? 2 : 1;
            m_comparisonTable->setItem(int(i), col++,
                                       cell(r.inTube ? QString::number(r.tubeIncremental[c], 'f', decimals) : QStringLiteral("-")));
            m_comparisonTable->setItem(int(i), col++,
                                       cell(r.inTube ? QString::number(r.tubeCumulative[c], 'f', decimals) : QStringLiteral("-")));
        }
    }
    m_comparisonTable->resizeColumnsToContents();
}
