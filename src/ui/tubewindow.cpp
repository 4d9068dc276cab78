/*
 * Builds and drives the window for one tube. It reads the tube's surveys and settings once and
 * works a TubeHistory out of them. That history is shown in the tab pages, a check list of
 * surveys, a settings box and a survey table. Every change, whether a setting, an exclusion, typed
 * depths or a ticked box, ends in redraw(). redraw() syncs the check boxes and tab enabling,
 * forgets which pages were drawn, and draws only the current tab; other tabs are drawn by
 * drawPage() when turned to. recompute() rebuilds m_history from m_surveys and m_settings, and
 * showHistory() then refills every part. m_filling keeps list refills from reading back as clicks.
 */
#include "tubewindow.h"

#include "screenfit.h"
#include "tubechecksumpage.h"
#include "tubecorrectionspage.h"
#include "tubedeviationpage.h"
#include "tubeincrementalpage.h"
#include "tubeplanpage.h"
#include "tubeprofilepage.h"
#include "tubesettingsbox.h"
#include "tubesurveytable.h"
#include "tubetimepage.h"

#include "archive/surveystore.h"
#include "archive/tubestore.h"
#include "core/operator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The curves a long history opens with.
constexpr int openingCurves = 20;

// Each part is trimmed, so space-padded header fields show without their padding.
QString tubeCaption(const TubeKey &t)
{
    return QStringLiteral("%1, %2, tube %3").arg(t.client.trimmed(), t.site.trimmed(), t.tube.trimmed());
}

} // namespace

// A failed read leaves the default m_surveys or m_settings in place. The window still opens and
// shows the error in its status line.
TubeWindow::TubeWindow(Archive &archive, const TubeKey &tube, Operator *op, QWidget *parent)
    : QWidget(parent, Qt::Window), m_archive(archive), m_tube(tube), m_op(op)
{
    setObjectName(QStringLiteral("TubeWindow"));
    setWindowTitle(QStringLiteral("Tube"));
    // Closing destroys the window, so a pointer from openTubeWindow is not valid after close.
    setAttribute(Qt::WA_DeleteOnClose);
    resizeWithinScreen(this, QSize(1200, 800));
    closeOnEscape(this);

    const auto surveys = TubeStore(m_archive).tubeSurveys(tube);
    if (surveys)
        m_surveys = *surveys;
    const auto settings = TubeSettingsStore(m_archive).tubeSettings(tube);
    if (settings)
        m_settings = *settings;
    // When both reads fail, only the settings error is shown, since that test comes first.
    const QString unread = surveys && settings
        ? QString()
        : QStringLiteral("Attention: ") + (!settings ? settings.error() : surveys.error()).sentence;
    // Writing needs an archive that is open and not read-only. This one flag gates the corrections
    // page, the settings box and the exclude button.
    const bool writable = m_archive.isOpen() && !m_archive.readOnly();

    // Everything but the bottom row scrolls when the screen is too small for
    // it (a large display scale), so that the plots keep a readable size and
    // "Close" stays on screen.
    auto *content = new QWidget(this);
    content->setMinimumWidth(640); // as high as its parts need
    auto *root = new QVBoxLayout(content);
    root->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("<b>%1</b>").arg(tubeCaption(tube).toHtmlEscaped()), this);
    title->setObjectName(QStringLiteral("tubeTitle"));
    root->addWidget(title);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("tubeState"));
    m_state->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long state line never widens the window past the screen (the line is
    // cut at the window's edge instead; it is in the table too).
    m_state->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    root->addWidget(m_state);

    auto *split = new QSplitter(Qt::Vertical, this);
    auto *top = new QSplitter(Qt::Horizontal, split);

    m_tabs = new QTabWidget(top);
    m_tabs->setObjectName(QStringLiteral("tubeTabs"));
    m_tabs->setUsesScrollButtons(true);
    auto *time = new TubeTimePage(m_tabs);
    auto *plan = new TubePlanPage(m_tabs);
    m_corrections = new TubeCorrectionsPage(m_tabs);
    m_corrections->setWritable(writable);
    // A page's index in m_pages must equal its tab index: drawPage() and the changed handler use
    // one for the other.
    m_pages = {new TubeProfilePage(TubeProfilePage::AandB, m_tabs),
               new TubeProfilePage(TubeProfilePage::Resultant, m_tabs),
               new TubeIncrementalPage(m_tabs),
               time,
               new TubeChecksumPage(m_tabs),
               new TubeDeviationPage(m_tabs),
               plan,
               m_corrections};
    for (TubePage *page : m_pages) {
        m_tabs->addTab(page->widget(), page->caption());
        // A page that reports a change is removed from m_drawn and drawPage() runs. It is drawn
        // again now only if it is the current tab, otherwise when turned to.
        connect(page, &TubePage::changed, this, [this, page] {
            m_drawn.remove(int(m_pages.indexOf(page)));
            drawPage();
        });
    }
    // Both boxes edit the same m_timeDepths, and showDepths() writes the same text into each.
    m_depthBoxes = {time->depthsBox(), plan->depthsBox()};
    for (QLineEdit *box : m_depthBoxes)
        connect(box, &QLineEdit::editingFinished, this, [this, box] { depthsTyped(box->text()); });
    connect(m_corrections, &TubeCorrectionsPage::correctionAsked, this,
            [this](qint64 id, const CorrectionRequest &terms) { setCorrection(id, terms); });

    // The survey list beside the plots, and the settings.
    auto *side = new QWidget(top);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(new QLabel(QStringLiteral("Surveys shown:"), side));
    m_list = new QListWidget(side);
    m_list->setObjectName(QStringLiteral("tubeSurveyList"));
    sideLayout->addWidget(m_list, 1);
    auto *listButtons = new QHBoxLayout;
    auto *last5 = new QPushButton(QStringLiteral("Last 5"), side);
    last5->setObjectName(QStringLiteral("tubeLast5"));
    auto *all = new QPushButton(QStringLiteral("All"), side);
    all->setObjectName(QStringLiteral("tubeAll"));
    listButtons->addWidget(last5);
    listButtons->addWidget(all);
    sideLayout->addLayout(listButtons);
    auto *scroll = new QScrollArea(side);
    scroll->setWidgetResizable(true);
    m_settingsBox = new TubeSettingsBox(scroll);
    m_settingsBox->setEnabled(writable);
    if (!writable)
        m_settingsBox->setToolTip(QStringLiteral("The archive cannot be written: the settings cannot be changed"));
    scroll->setWidget(m_settingsBox);
    sideLayout->addWidget(scroll, 1);
    top->addWidget(m_tabs);
    top->addWidget(side);
    top->setStretchFactor(0, 4);
    top->setStretchFactor(1, 1);

    m_table = new TubeSurveyTable(split);
    split->addWidget(top);
    split->addWidget(m_table);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 1);
    root->addWidget(split, 1);

    auto *bottom = new QHBoxLayout;
    auto *exclude = new QPushButton(QStringLiteral("Exclude / include"), this);
    exclude->setObjectName(QStringLiteral("tubeExcludeButton"));
    exclude->setToolTip(QStringLiteral("Leave the selected survey out of the history, or take it in again"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("tubeStatus"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    bottom->addWidget(exclude);
    bottom->addWidget(m_status, 1);
    bottom->addWidget(close);
    auto *outer = new QVBoxLayout(this);
    auto *area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("tubeScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    outer->addWidget(area, 1);
    outer->addLayout(bottom);

    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(last5, &QPushButton::clicked, this, [this] { showLast(5); });
    connect(all, &QPushButton::clicked, this, [this] { showLast(-1); });
    // m_filling is set while fillList() or redraw() set check states, so those changes neither
    // write into m_shown nor start another redraw.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling)
            return;
        // Keyed by the survey id held in UserRole, not by row, so the choice survives refills of
        // the list.
        m_shown[item->data(Qt::UserRole).toLongLong()] = item->checkState() == Qt::Checked;
        redraw();
    });
    connect(m_settingsBox, &TubeSettingsBox::settingTyped, this,
            [this](const QString &key, const QString &value) { applySetting(key, value); });
    connect(m_settingsBox, &TubeSettingsBox::baselineChosen, this, &TubeWindow::chooseBaseline);
    connect(exclude, &QPushButton::clicked, this, [this] {
        // The table row is used as an index into m_history.surveys, since m_table is filled from
        // that list; rows outside it do nothing.
        const int row = m_table->currentRow();
        if (row < 0 || row >= m_history.surveys.size())
            return;
        const TubeSurveyResult &r = m_history.surveys[row];
        setExcluded(r.id, !r.excluded);
    });

    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { drawPage(); });
    // A long history opens on its newest surveys: hundreds of curves on
    // top of each other tell nothing and take long to draw. "All" shows them.
    qsizetype kept = 0;
    // Counts the surveys not in m_settings.excluded, from the raw surveys, before any history is
    // worked out.
    for (const TubeSurvey &s : m_surveys)
        kept += m_settings.excluded.contains(s.id) ? 0 : 1;
    m_history = tubeHistory(m_surveys, m_settings);
    // Example: with 25 kept surveys, ids holds 25 entries. Indexes 0 to 4 are unchecked and the
    // last 20 in history order are checked.
    if (kept > openingCurves) {
        QList<qint64> ids;
        for (const TubeSurveyResult &r : m_history.surveys)
            if (!r.excluded)
                ids << r.id;
        for (qsizetype i = 0; i < ids.size(); ++i)
            m_shown[ids[i]] = i >= ids.size() - openingCurves;
        say(QStringLiteral("The newest %1 of %2 surveys are drawn; \"All\" draws every one").arg(openingCurves).arg(kept));
    }
    showHistory();
    // The settings whole beside the plots, their units filled in; on a
    // small screen (a large display scale) a third of it at most, the
    // settings scrolling, so that the plots keep their room.
    side->setMinimumWidth(std::min(m_settingsBox->wholeWidth() + scroll->verticalScrollBar()->sizeHint().width()
                                       + 2 * scroll->frameWidth(),
                                   screen()->availableGeometry().width() / 3));
    exclude->setEnabled(writable);
    // Said last so the opening-curves message cannot hide a read error.
    if (!unread.isEmpty())
        say(unread, true);
}

void TubeWindow::depthsTyped(const QString &text)
{
    QString why;
    // On text that does not read, no value comes back and why holds the reason; the depths stay as
    // they were.
    const auto depths = tubeDepthsTyped(text, m_history, &why);
    if (!depths) {
        say(why, true);
        return;
    }
    // An empty list clears the choice. The boxes then stay empty until the next showHistory() puts
    // the default depths back.
    m_timeDepthsChosen = !depths->isEmpty();
    m_timeDepths = *depths;
    showDepths();
    redraw();
}

void TubeWindow::say(const QString &text, bool bad)
{
    m_status->setText(text);
    // An empty style sheet gives the label its normal colour back after a red message.
    m_status->setStyleSheet(bad ? QStringLiteral("color: #c00000") : QString());
}

QList<qint64> TubeWindow::shownSurveys() const
{
    QList<qint64> ids;
    for (const TubeSurveyResult &r : m_history.surveys)
        if (!r.excluded && m_shown.value(r.id, true))
            ids << r.id;
    return ids;
}

void TubeWindow::showLast(int count)
{
    // Excluded surveys take no part. Example: with 8 kept and count 5, indexes 3 to 7 are shown
    // and 0 to 2 hidden. A count above the number kept, or below 0, shows every one.
    QList<qint64> kept;
    for (const TubeSurveyResult &r : m_history.surveys)
        if (!r.excluded)
            kept << r.id;
    for (qsizetype i = 0; i < kept.size(); ++i)
        m_shown[kept[i]] = count < 0 || i >= kept.size() - count;
    redraw();
}

// Only the page in view is drawn; the others when they are turned to.
void TubeWindow::redraw()
{
    m_filling = true;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        item->setCheckState(m_shown.value(item->data(Qt::UserRole).toLongLong(), true) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    for (qsizetype i = 0; i < m_pages.size(); ++i)
        m_tabs->setTabEnabled(int(i), m_pages[i]->usable(m_settings));
    // Every page is marked stale, but only the current one is drawn now.
    m_drawn.clear();
    drawPage();
}

void TubeWindow::drawPage()
{
    const int page = m_tabs->currentIndex();
    // Nothing to do when no tab is current or this page is already drawn since the last change.
    if (page < 0 || page >= m_pages.size() || m_drawn.contains(page))
        return;
    m_drawn.insert(page);
    // The shown ids are worked out again on each draw from m_shown and the exclusions.
    const QList<qint64> shown = shownSurveys();
    m_pages[page]->draw(TubeView{m_history, m_surveys, shown, m_timeDepths});
}

void TubeWindow::recompute()
{
    m_history = tubeHistory(m_surveys, m_settings);
    showHistory();
}

void TubeWindow::showHistory()
{
    // Unless depths were typed, the defaults follow the newest survey: its largestDepth, plus its
    // last depth when that is more than 0.05 away. Largest 12.5 and last 30.0 give two depths;
    // largest 29.98 and last 30.0 give one.
    if (!m_timeDepthsChosen) {
        m_timeDepths.clear();
        if (const TubeSurveyResult *n = m_history.newest(); n && !n->depths.isEmpty()) {
            m_timeDepths << n->largestDepth;
            if (std::abs(n->depths.last().depth - n->largestDepth) > 0.05)
                m_timeDepths << n->depths.last().depth;
        }
    }
    // All the parts are refilled before redraw(), so the list's check states and the pages see the
    // new history together.
    m_settingsBox->fill(m_settings, m_history);
    showDepths();
    m_table->fill(m_history);
    showState();
    fillList();
    redraw();
}

// The depths of the time history and the plan, in both boxes.
void TubeWindow::showDepths()
{
    QStringList depths;
    for (double d : m_timeDepths)
        depths << QString::number(d, 'f', 1);
    for (QLineEdit *box : m_depthBoxes)
        box->setText(depths.join(u' '));
}

void TubeWindow::showState()
{
    const TubeSurveyResult *n = m_history.newest();
    QString state = n ? QStringLiteral("Newest survey %1 (%2): %3").arg(n->id).arg(tubeWhenText(*n), n->state.text)
                      : QStringLiteral("No survey in the history");
    // The unit, and the baseline when there is one, are added whether or not there is a newest
    // survey.
    state += QStringLiteral("  \u2014  values in %1").arg(m_history.unit());
    if (m_history.baselineId)
        state += QStringLiteral(", baseline survey %1%2")
                     .arg(*m_history.baselineId)
                     .arg(m_history.baselineDefault ? QStringLiteral(" (the oldest)") : QString());
    m_state->setText(state);
    // The colour follows the newest survey's level, and Normal when there is none.
    m_state->setStyleSheet(QStringLiteral("color: %1; font-weight: bold")
                               .arg(tubeStateColor(n ? n->state.level : TubeState::Normal).name()));
}

// The list of surveys with their check boxes.
void TubeWindow::fillList()
{
    // Excluded surveys are left out of the list, but their m_shown entries stay. Each item reads
    // as date text then id.
    m_filling = true;
    m_list->clear();
    for (const TubeSurveyResult &r : m_history.surveys) {
        if (r.excluded)
            continue;
        auto *item = new QListWidgetItem(QStringLiteral("%1  %2").arg(tubeWhenText(r)).arg(r.id), m_list);
        item->setData(Qt::UserRole, r.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_shown.value(r.id, true) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

// The window is keyed by the survey's client, site and tube, so any survey of a tube opens that
// tube's whole history. For an unknown id, op is alerted when given and nullptr is returned.
TubeWindow *openTubeWindow(Archive &archive, qint64 id, Operator *op, QWidget *parent)
{
    const auto e = SurveyStore(archive).entry(id);
    if (!e) {
        if (op)
            op->alert(QStringLiteral("Attention: ") + e.error().sentence);
        return nullptr;
    }
    auto *w = new TubeWindow(archive, TubeKey{e->client, e->site, e->tube}, op, parent);
    bringForward(w);
    return w;
}
