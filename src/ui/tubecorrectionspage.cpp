/*
 * Builds the Corrections tab: a survey chooser, a depth chart of d before and after correction, a
 * table of the fitted terms on A and B with a check box per term, an "auto" box and a note. draw()
 * refills the chooser, diagnoses the chosen survey, plots its correction profile and fills the
 * table. It then sets the boxes from the tube's settings while their signals are blocked. A user's
 * click reaches asked(), which emits correctionAsked() with the chosen survey's id and the terms
 * the boxes now show. arrange() switches the body between side by side and stacked; it runs on
 * every resize of the page through the event filter, and again, queued, after each draw.
 */
#include "tubecorrectionspage.h"

#include "depthchart.h"

#include "survey/tubediagnosis.h"
#include "survey/tubeviews.h"

#include <QChart>
#include <QCheckBox>
#include <QLegend>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

// The page widget is a child of the parent widget, and the page object is the parent's child too,
// so both go with it.
TubeCorrectionsPage::TubeCorrectionsPage(QWidget *parent) : TubePage(parent)
{
    m_page = new QWidget(parent);
    auto *layout = new QVBoxLayout(m_page);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Survey:"), m_page));
    m_survey = new QComboBox(m_page);
    m_survey->setObjectName(QStringLiteral("tubeCorrectionsSurvey"));
    row->addWidget(m_survey, 1);
    layout->addLayout(row);

    // Made without a parent and put into the page's layout below; kept in m_body so that arrange()
    // can change its direction.
    auto *body = new QBoxLayout(QBoxLayout::LeftToRight);
    m_chart = new DepthChart(m_page);
    m_chart->setObjectName(QStringLiteral("tubeCorrections"));
    m_chart->chart()->legend()->setAlignment(Qt::AlignRight);
    // Narrower than this the legend and the values could not be read: the
    // window's content scrolls instead.
    m_chart->setMinimumSize(340, tubeChartHeight);
    body->addWidget(m_chart, 3);
    m_terms = new QWidget(m_page);
    auto *side = new QVBoxLayout(m_terms);
    side->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("<b>Term</b>"), m_page), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("<b>A</b>"), m_page), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("<b>B</b>"), m_page), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("<b>Correct</b>"), m_page), 0, 3);
    // Row 0 is the header, so term t takes row t + 1; columns 1 and 2 hold the values on A (c = 0)
    // and B (c = 1), and column 3 holds the box.
    for (int t = 0; t < errorTermCount; ++t) {
        const QString name = errorTermName(ErrorTerm(t));
        grid->addWidget(new QLabel(name, m_page), t + 1, 0);
        for (int c = 0; c < 2; ++c) {
            m_value[c][t] = new QLabel(m_page);
            // For example "tubeTermA_" or "tubeTermB_" followed by the term's name.
            m_value[c][t]->setObjectName(QStringLiteral("tubeTerm%1_%2").arg(c ? QStringLiteral("B") : QStringLiteral("A")).arg(name));
            m_value[c][t]->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid->addWidget(m_value[c][t], t + 1, c + 1);
        }
        auto *box = new QCheckBox(m_page);
        box->setObjectName(QStringLiteral("tubeCorrect_%1").arg(name));
        // The bias box is left unconnected: draw() keeps it disabled and checks it from
        // r->corrected, not from a request.
        if (t == int(ErrorTerm::Bias)) {
            box->setToolTip(QStringLiteral("Bias is taken off every survey while the tube has a stable range"));
        } else {
            box->setToolTip(QStringLiteral("Fit %1 with bias over the stable range and take it off this survey").arg(name));
            // clicked is emitted only by a click, not by setChecked(), so a redraw never sends a
            // request.
            connect(box, &QCheckBox::clicked, this, &TubeCorrectionsPage::asked);
        }
        // Keyed by the term's integer value, the same key that asked() and draw() turn back into
        // an ErrorTerm.
        m_correct.insert(t, box);
        grid->addWidget(box, t + 1, 3, Qt::AlignCenter);
    }
    side->addLayout(grid);
    m_auto = new QCheckBox(QStringLiteral("auto: the terms found significant"), m_page);
    m_auto->setObjectName(QStringLiteral("tubeCorrect_auto"));
    connect(m_auto, &QCheckBox::clicked, this, &TubeCorrectionsPage::asked);
    side->addWidget(m_auto);
    side->addStretch(1);
    body->addWidget(m_terms, 2);
    layout->addLayout(body, 1);
    m_body = body;
    // The page's resizes reach eventFilter(), which calls arrange().
    m_page->installEventFilter(this);
    m_note = new QLabel(m_page);
    m_note->setObjectName(QStringLiteral("tubeCorrectionsNote"));
    m_note->setWordWrap(true);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_note);
    // fillTubeSurveyChooser() blocks the chooser's signals, so only a user's choice asks for a
    // redraw.
    connect(m_survey, &QComboBox::currentIndexChanged, this, &TubePage::changed);
}

// The terms beside the plot when both fit across the page, else above it.
void TubeCorrectionsPage::arrange()
{
    // For example, with the terms' hint at 260 and a spacing of 6, this needs 340 + 260 + 6 + 40 =
    // 646; a page 600 wide stacks them, and BottomToTop puts the first widget added, the chart, at
    // the bottom.
    const int needed = m_chart->minimumWidth() + m_terms->sizeHint().width() + m_body->spacing() + 40;
    const auto direction = m_page->width() < needed ? QBoxLayout::BottomToTop : QBoxLayout::LeftToRight;
    // Changed only when it differs, so a resize that keeps the direction does not relayout the
    // body.
    if (m_body->direction() != direction)
        m_body->setDirection(direction);
}

// Only watches; the event always goes on to the base filter.
bool TubeCorrectionsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page && event->type() == QEvent::Resize)
        arrange();
    return TubePage::eventFilter(watched, event);
}

// Builds the request from the boxes, with the survey taken from the chooser's data.
void TubeCorrectionsPage::asked()
{
    CorrectionRequest terms;
    terms.automatic = m_auto->isChecked();
    // Under auto the boxes are not read; the bias box is never part of a request.
    if (!terms.automatic)
        for (auto it = m_correct.cbegin(); it != m_correct.cend(); ++it)
            if (it.key() != int(ErrorTerm::Bias) && it.value()->isChecked())
                terms.terms |= termBit(ErrorTerm(it.key()));
    emit correctionAsked(m_survey->currentData().toLongLong(), terms);
}

void TubeCorrectionsPage::draw(const TubeView &view)
{
    const TubeHistory &h = view.history;
    // true leaves the baseline out of the chooser, since there is nothing to correct on it.
    fillTubeSurveyChooser(m_survey, h, true);
    const qint64 id = m_survey->currentData().toLongLong();
    const TubeSurveyResult *r = h.find(id);
    QString why;
    // diagnoseSurvey() runs only when the chosen id has a result; on failure it fills why, which
    // the note shows.
    const std::optional<TubeDiagnosis> d = r ? diagnoseSurvey(view.surveys, h.settings, id, &why) : std::nullopt;
    if (!r)
        why = QStringLiteral("no survey but the baseline");

    // d before and after, over the stable range.
    DepthPlot plot;
    plot.title = QStringLiteral("d over the stable range");
    plot.valueLabel = h.unit();
    if (r) {
        const QList<CorrectionDepth> profile = correctionProfile(h, *r);
        // Four series: A before, A after, B before, B after. "Before" is dashed and lighter
        // (lighter(160)); "after" is bold in the channel's own colour.
        for (int c = 0; c < 2; ++c)
            for (bool after : {false, true}) {
                PlotSeries s{QStringLiteral("%1 %2").arg(c ? QStringLiteral("B") : QStringLiteral("A")).arg(after ? QStringLiteral("after")
                                                                                     : QStringLiteral("before")),
                             after ? channelColor(c) : channelColor(c).lighter(160),
                             {}};
                s.dashed = !after;
                s.bold = after;
                for (const CorrectionDepth &p : profile) {
                    // Value across, depth down; deepest keeps the greatest depth for the chart.
                    s.points << QPointF(after ? p.after[c] : p.before[c], p.depth);
                    plot.deepest = std::max(plot.deepest, p.depth);
                }
                plot.series << s;
            }
    }
    m_chart->setPlot(plot);

    // Without a diagnosis every value reads "-"; a significant term is bold.
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < errorTermCount; ++t) {
            QLabel *label = m_value[c][t];
            label->setText(d ? fittedTermText(ErrorTerm(t), d->fit[c].term[t], d->millimetres) : QStringLiteral("-"));
            QFont f = label->font();
            f.setBold(d && d->fit[c].term[t].significant);
            label->setFont(f);
        }

    // The boxes show what is asked; auto shows the terms it took.
    const CorrectionRequest asked = h.settings.corrections.value(id);
    // The bits of both channels are joined, so a term applied on either channel checks its box.
    const unsigned applied = r ? (r->applied[0] | r->applied[1]) : 0;
    // Nothing can be set without a writable archive and a fit to show.
    const bool settable = m_writable && d.has_value();
    {
        // Blocked while set, so listeners of the box's own signals do not take a redraw for a
        // change.
        const QSignalBlocker quiet(m_auto);
        m_auto->setChecked(asked.automatic);
        m_auto->setEnabled(settable);
    }
    for (auto it = m_correct.cbegin(); it != m_correct.cend(); ++it) {
        const QSignalBlocker quiet(it.value());
        // Bias: checked when the result was corrected, and never enabled.
        if (it.key() == int(ErrorTerm::Bias)) {
            it.value()->setChecked(r && r->corrected);
            it.value()->setEnabled(false);
            continue;
        }
        const unsigned bit = termBit(ErrorTerm(it.key()));
        // Under auto the boxes show the terms the history applied and are disabled; otherwise they
        // show the terms asked for.
        it.value()->setChecked(asked.automatic ? (applied & bit) != 0 : (asked.terms & bit) != 0);
        it.value()->setEnabled(settable && !asked.automatic);
    }

    QStringList note;
    if (!d) {
        note << QStringLiteral("Nothing to fit: %1.").arg(why);
    } else {
        // Four decimals for millimetres, two otherwise.
        const int dec = d->millimetres ? 4 : 2;
        note << QStringLiteral("Fitted jointly over %1 depths of the stable range %2-%3 m against baseline %4; "
                               "bold: significant (|value| > 3 \u00D7 its standard error).")
                    .arg(d->depths)
                    .arg(d->stable.from, 0, 'f', 1)
                    .arg(d->stable.to, 0, 'f', 1)
                    .arg(d->baseline);
        for (int c = 0; c < 2; ++c)
            note << QStringLiteral("RMS of d on %1: %2 before, %3 after the significant terms (%4).")
                        .arg(c ? QStringLiteral("B") : QStringLiteral("A"))
                        .arg(d->rmsBefore[c], 0, 'f', dec)
                        .arg(d->rmsAfter[c], 0, 'f', dec)
                        .arg(h.unit());
    }
    if (r) {
        // The extra text follows "; " only when it is not empty.
        const QString more = tubeCorrectionText(*r);
        if (r->corrected)
            note << QStringLiteral("Taken off in the history: bias A %1, B %2%3.")
                        .arg(r->correction[0], 0, 'f', 3)
                        .arg(r->correction[1], 0, 'f', 3)
                        .arg(more.isEmpty() ? QString() : QStringLiteral("; ") + more);
        if (!r->correctionNote.isEmpty())
            note << r->correctionNote + u'.';
    }
    if (!m_writable)
        note << QStringLiteral("The archive cannot be written: the corrections cannot be changed.");
    // One note per line.
    m_note->setText(note.join(u'\n'));
    // The values' width changed: once the labels have laid out again.
    QMetaObject::invokeMethod(this, &TubeCorrectionsPage::arrange, Qt::QueuedConnection);
}
