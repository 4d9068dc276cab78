#include "tubewindow.h"

#include "depthchart.h"
#include "screenfit.h"

#include "core/operator.h"
#include "report/tubereport.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QSplitter>
#include <QTabWidget>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>
#include <tuple>

namespace {

// The curves a long history opens with.
constexpr int openingCurves = 20;

QString tubeCaption(const TubeKey &t)
{
    return QStringLiteral("%1, %2, tube %3").arg(t.client.trimmed(), t.site.trimmed(), t.tube.trimmed());
}

QColor stateColor(TubeState::Level level)
{
    switch (level) {
    case TubeState::Alarm:
        return QColor(200, 0, 0);
    case TubeState::Alert:
        return QColor(215, 130, 0);
    case TubeState::Normal:
        break;
    }
    return QColor(0, 120, 40);
}

// The profile of every survey shown: the cumulative A (0), B (1) or
// resultant (2).
DepthPlot profilePlot(const TubeHistory &h, int which)
{
    if (which < 2)
        return tubeProfilePlot(h, which);
    DepthPlot plot = tubeProfilePlot(h, 0);
    plot.title = QStringLiteral("Cumulative resultant");
    qsizetype i = 0;
    for (const TubeSurveyResult &r : h.surveys) {
        if (r.excluded)
            continue;
        QList<QPointF> &points = plot.series[i++].points;
        points.clear();
        for (const TubeDepth &d : r.depths)
            points << QPointF(d.resultant, d.depth);
    }
    return plot;
}

} // namespace

TubeWindow::TubeWindow(Archive &archive, const TubeKey &tube, Operator *op, QWidget *parent)
    : QWidget(parent, Qt::Window), m_archive(archive), m_tube(tube), m_op(op)
{
    setObjectName(QStringLiteral("TubeWindow"));
    setWindowTitle(QStringLiteral("Tube"));
    setAttribute(Qt::WA_DeleteOnClose);
    resizeWithinScreen(this, QSize(1200, 800));
    closeOnEscape(this);

    const auto surveys = m_archive.tubeSurveys(tube);
    if (surveys)
        m_surveys = *surveys;
    const auto settings = m_archive.tubeSettings(tube);
    if (settings)
        m_settings = *settings;
    const QString unread = surveys && settings ? QString() : QStringLiteral("Attention: ") + m_archive.error();

    // Everything but the bottom row scrolls when the screen is too small for
    // it (a large display scale), so that the plots keep a readable size and
    // "Close" stays on screen.
    auto *content = new QWidget(this);
    content->setMinimumSize(640, 440);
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
    // A and B side by side, the resultant on a tab of its own.
    auto *ab = new QWidget(m_tabs);
    auto *abLayout = new QHBoxLayout(ab);
    abLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        m_profile[i] = new DepthChart(i < 2 ? ab : static_cast<QWidget *>(m_tabs));
        m_profile[i]->setObjectName(QStringLiteral("tubeProfile%1").arg(QLatin1String(i == 0 ? "A" : i == 1 ? "B" : "R")));
        m_profile[i]->chart()->legend()->setAlignment(Qt::AlignRight);
        if (i < 2)
            abLayout->addWidget(m_profile[i]);
    }
    m_tabs->addTab(ab, QStringLiteral("A and B"));
    m_tabs->addTab(m_profile[2], QStringLiteral("Resultant"));

    auto *incPane = new QWidget(m_tabs);
    auto *incLayout = new QVBoxLayout(incPane);
    auto *incRow = new QHBoxLayout;
    incRow->addWidget(new QLabel(QStringLiteral("Survey:"), incPane));
    m_incrementalSurvey = new QComboBox(incPane);
    m_incrementalSurvey->setObjectName(QStringLiteral("tubeIncrementalSurvey"));
    incRow->addWidget(m_incrementalSurvey, 1);
    incLayout->addLayout(incRow);
    m_incremental = new DepthChart(incPane);
    m_incremental->setObjectName(QStringLiteral("tubeIncremental"));
    incLayout->addWidget(m_incremental, 1);
    m_tabs->addTab(incPane, QStringLiteral("Incremental"));

    auto *timePane = new QWidget(m_tabs);
    auto *timeLayout = new QVBoxLayout(timePane);
    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(new QLabel(QStringLiteral("Depths (m):"), timePane));
    m_timeDepthsBox = new QLineEdit(timePane);
    m_timeDepthsBox->setObjectName(QStringLiteral("tubeTimeDepths"));
    m_timeDepthsBox->setToolTip(QStringLiteral("Depths in metres, separated by blanks; empty: the depth of largest "
                                               "movement and the top"));
    timeRow->addWidget(m_timeDepthsBox, 1);
    timeLayout->addLayout(timeRow);
    m_time = new QChartView(new QChart, timePane);
    m_time->setObjectName(QStringLiteral("tubeTimeHistory"));
    m_time->setRenderHint(QPainter::Antialiasing);
    timeLayout->addWidget(m_time, 1);
    m_tabs->addTab(timePane, QStringLiteral("Time history"));

    m_checksums = new DepthChart(m_tabs);
    m_checksums->setObjectName(QStringLiteral("tubeChecksums"));
    m_tabs->addTab(m_checksums, QStringLiteral("Checksums"));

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
    scroll->setWidget(buildSettings());
    sideLayout->addWidget(scroll, 1);
    top->addWidget(m_tabs);
    top->addWidget(side);
    top->setStretchFactor(0, 4);
    top->setStretchFactor(1, 1);

    m_table = new QTableWidget(split);
    m_table->setObjectName(QStringLiteral("tubeTable"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    // Six rows at least, with the header and a scroll bar.
    m_table->setMinimumHeight(m_table->horizontalHeader()->sizeHint().height()
                              + 6 * m_table->verticalHeader()->defaultSectionSize() + 2 * m_table->frameWidth()
                              + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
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
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling)
            return;
        m_shown[item->data(Qt::UserRole).toLongLong()] = item->checkState() == Qt::Checked;
        redraw();
    });
    connect(m_incrementalSurvey, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            redraw();
    });
    connect(m_timeDepthsBox, &QLineEdit::editingFinished, this, [this] {
        QList<double> depths;
        for (const QString &t : m_timeDepthsBox->text().split(u' ', Qt::SkipEmptyParts)) {
            bool ok = false;
            const double d = t.toDouble(&ok);
            if (!ok || d < 0) {
                say(QStringLiteral("\"%1\" is not a depth in metres").arg(t), true);
                return;
            }
            // A depth no survey was read at would draw nothing: the nearest is named.
            double nearest = -1;
            for (const TubeSurveyResult &r : m_history.surveys)
                for (const TubeDepth &at : r.depths)
                    if (nearest < 0 || std::abs(at.depth - d) < std::abs(nearest - d))
                        nearest = at.depth;
            if (nearest >= 0 && std::abs(nearest - d) >= 0.05) {
                say(QStringLiteral("no survey was read at %1 m: the nearest depth measured is %2 m")
                        .arg(t)
                        .arg(nearest, 0, 'f', 1),
                    true);
                return;
            }
            depths << d;
        }
        m_timeDepthsChosen = !depths.isEmpty();
        m_timeDepths = depths;
        redraw();
    });
    connect(exclude, &QPushButton::clicked, this, [this] {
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
    for (const TubeSurvey &s : m_surveys)
        kept += m_settings.excluded.contains(s.id) ? 0 : 1;
    m_history = tubeHistory(m_surveys, m_settings);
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
    exclude->setEnabled(m_archive.isOpen() && !m_archive.readOnly());
    if (!unread.isEmpty())
        say(unread, true);
}

QWidget *TubeWindow::buildSettings()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("tubeSettings"));
    auto *form = new QFormLayout(box);
    m_baseline = new QComboBox(box);
    m_baseline->setObjectName(QStringLiteral("tubeBaseline"));
    form->addRow(QStringLiteral("Baseline:"), m_baseline);
    connect(m_baseline, &QComboBox::activated, this, [this] {
        const qint64 id = m_baseline->currentData().toLongLong();
        if (id == 0) {
            if (store({{QLatin1String(tubekey::baseline), std::nullopt}}))
                m_settings.baseline.reset();
        } else {
            TubeKey of;
            const auto w = m_archive.baselineWrite(id, &of);
            if (w && store({*w}))
                m_settings.baseline = id;
        }
        recompute();
    });
    auto line = [&](const char *key, const QString &caption, const QString &tip) {
        auto *edit = new QLineEdit(box);
        edit->setObjectName(QStringLiteral("tubeSetting_%1").arg(QLatin1String(key)));
        edit->setToolTip(tip);
        // The unit beside the box, as the history's values have it.
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        auto *unit = new QLabel(box);
        unit->setObjectName(QStringLiteral("tubeUnit_%1").arg(QLatin1String(key)));
        row->addWidget(unit);
        m_units.insert(QLatin1String(key), unit);
        form->addRow(caption, row);
        m_boxes.insert(QLatin1String(key), edit);
        connect(edit, &QLineEdit::editingFinished, this, [this, key, edit] {
            if (!m_filling && edit->text().trimmed() != tubeSettingText(m_settings, QLatin1String(key)))
                applySetting(QLatin1String(key), edit->text());
        });
    };
    auto choice = [&](const char *key, const QString &caption, const QStringList &values) {
        auto *combo = new QComboBox(box);
        combo->setObjectName(QStringLiteral("tubeSetting_%1").arg(QLatin1String(key)));
        combo->addItems(values);
        form->addRow(caption, combo);
        connect(combo, &QComboBox::activated, this, [this, key, combo] {
            if (!m_filling)
                applySetting(QLatin1String(key), combo->currentText());
        });
        return combo;
    };
    line(tubekey::k, QStringLiteral("K:"), QStringLiteral("Probe constant, readings per unit of sine; empty: "
                                                          "values in reading units"));
    m_reduction = choice(tubekey::reduction, QStringLiteral("Reduction:"), {QStringLiteral("single"), QStringLiteral("pairs")});
    m_fixedEnd = choice(tubekey::fixedEnd, QStringLiteral("Fixed end:"), {QStringLiteral("bottom"), QStringLiteral("top")});
    line(tubekey::azimuth, QStringLiteral("A+ azimuth:"),
         QStringLiteral("Degrees, used when the header's north is blank or not a number"));
    line(tubekey::stable, QStringLiteral("Stable range:"),
         QStringLiteral("FROM-TO in metres (45.0-50.0): the bias-shift correction; empty: none"));
    line(tubekey::alert, QStringLiteral("Alert:"), QStringLiteral("Cumulative resultant, mm"));
    line(tubekey::alarm, QStringLiteral("Alarm:"), QStringLiteral("Cumulative resultant, mm"));
    line(tubekey::rateAlert, QStringLiteral("Rate alert:"), QStringLiteral("mm per day"));
    line(tubekey::rateAlarm, QStringLiteral("Rate alarm:"), QStringLiteral("mm per day"));
    const bool writable = m_archive.isOpen() && !m_archive.readOnly();
    box->setEnabled(writable);
    if (!writable)
        box->setToolTip(QStringLiteral("The archive cannot be written: the settings cannot be changed"));
    return box;
}

bool TubeWindow::store(const QList<Archive::TubeWrite> &writes)
{
    if (m_archive.setTubeSettings(m_tube, writes))
        return true;
    const QString text = QStringLiteral("Attention: the tube settings were not stored: ") + m_archive.error();
    say(text, true);
    if (m_op)
        m_op->alert(text);
    return false;
}

bool TubeWindow::applySetting(const QString &key, const QString &value)
{
    TubeSettings tried = m_settings;
    QString why;
    if (!applyTubeSetting(tried, key, value, &why)) {
        say(why, true);
        fillSettings(); // the box shows what holds
        return false;
    }
    if (const QString conflict = tubeSettingsConflict(tried); !conflict.isEmpty()) {
        say(QStringLiteral("Attention: ") + conflict, true);
        fillSettings();
        return false;
    }
    const QString text = tubeSettingText(tried, key);
    const bool cleared = value.trimmed().isEmpty();
    if (!store({{key, cleared ? std::nullopt : std::optional<QString>(text)}})) {
        fillSettings();
        return false;
    }
    m_settings = tried;
    say(cleared ? QStringLiteral("%1 cleared").arg(key) : QStringLiteral("%1 set to %2").arg(key, text));
    recompute();
    return true;
}

bool TubeWindow::setExcluded(qint64 id, bool excluded)
{
    TubeKey of;
    const auto w = m_archive.exclusionWrite(id, excluded, &of);
    if (!w) {
        say(QStringLiteral("Attention: ") + m_archive.error(), true);
        if (m_op)
            m_op->alert(QStringLiteral("Attention: ") + m_archive.error());
        return false;
    }
    if (!store({*w}))
        return false;
    if (excluded)
        m_settings.excluded.insert(id);
    else
        m_settings.excluded.remove(id);
    say(QStringLiteral("Survey %1 %2").arg(id).arg(excluded ? QStringLiteral("left out of the history")
                                                             : QStringLiteral("taken into the history again")));
    recompute();
    return true;
}

void TubeWindow::say(const QString &text, bool bad)
{
    m_status->setText(text);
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
    m_tabs->setTabEnabled(m_tabs->indexOf(m_checksums), m_settings.reduction == Reduction::Pairs);
    m_drawn.clear();
    drawPage();
}

void TubeWindow::drawPage()
{
    const int page = m_tabs->currentIndex();
    if (m_drawn.contains(page))
        return;
    m_drawn.insert(page);
    QWidget *w = m_tabs->widget(page);
    if (w == m_profile[0]->parentWidget()) {
        drawProfile(0);
        drawProfile(1);
    } else if (w == m_profile[2]) {
        drawProfile(2);
    } else if (w == m_incremental->parentWidget()) {
        drawIncremental();
    } else if (w == m_checksums) {
        drawChecksums();
    } else {
        drawTimeHistory();
    }
}

void TubeWindow::recompute()
{
    m_history = tubeHistory(m_surveys, m_settings);
    showHistory();
}

void TubeWindow::showHistory()
{
    if (!m_timeDepthsChosen) {
        m_timeDepths.clear();
        if (const TubeSurveyResult *n = m_history.newest(); n && !n->depths.isEmpty()) {
            m_timeDepths << n->largestDepth;
            if (std::abs(n->depths.last().depth - n->largestDepth) > 0.05)
                m_timeDepths << n->depths.last().depth;
        }
    }
    fillSettings();
    fillTable();
    redraw();
}

void TubeWindow::fillSettings()
{
    const QString u = m_history.millimetres ? QStringLiteral("mm") : QStringLiteral("reading units");
    const QHash<QString, QString> units{{QLatin1String(tubekey::k), QStringLiteral("readings per unit of sine")},
                                       {QLatin1String(tubekey::azimuth), QStringLiteral("\u00B0")},
                                       {QLatin1String(tubekey::stable), QStringLiteral("m")},
                                       {QLatin1String(tubekey::alert), u},
                                       {QLatin1String(tubekey::alarm), u},
                                       {QLatin1String(tubekey::rateAlert), u + QStringLiteral("/day")},
                                       {QLatin1String(tubekey::rateAlarm), u + QStringLiteral("/day")}};
    for (auto it = m_units.cbegin(); it != m_units.cend(); ++it)
        it.value()->setText(units.value(it.key()));
    m_filling = true;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setText(tubeSettingText(m_settings, it.key()));
    m_reduction->setCurrentIndex(m_settings.reduction == Reduction::Pairs ? 1 : 0);
    m_fixedEnd->setCurrentIndex(m_settings.fixedEnd == FixedEnd::Top ? 1 : 0);
    m_baseline->clear();
    m_baseline->addItem(QStringLiteral("the oldest survey (none set)"), qint64(0));
    for (const TubeSurveyResult &r : m_history.surveys)
        m_baseline->addItem(QStringLiteral("%1  %2").arg(r.id).arg(tubeWhenText(r)), r.id);
    m_baseline->setCurrentIndex(m_settings.baseline ? std::max(0, m_baseline->findData(*m_settings.baseline)) : 0);
    QStringList depths;
    for (double d : m_timeDepths)
        depths << QString::number(d, 'f', 1);
    m_timeDepthsBox->setText(depths.join(u' '));
    m_filling = false;
}

void TubeWindow::fillTable()
{
    const QStringList head{QStringLiteral("Id"),
                           QStringLiteral("Date"),
                           QStringLiteral("Largest (%1)").arg(m_history.unit()),
                           QStringLiteral("at (m)"),
                           QStringLiteral("Bearing"),
                           QStringLiteral("Rate (%1)").arg(m_history.rateUnit()),
                           QStringLiteral("at (m)"),
                           QStringLiteral("State"),
                           QStringLiteral("Bias correction A, B")};
    m_table->clear();
    m_table->setColumnCount(int(head.size()));
    m_table->setHorizontalHeaderLabels(head);
    m_table->setRowCount(int(m_history.surveys.size()));
    const int decimals = m_history.millimetres ? 2 : 1;
    for (int row = 0; row < m_history.surveys.size(); ++row) {
        const TubeSurveyResult &r = m_history.surveys[row];
        auto set = [&](int col, const QString &text) { m_table->setItem(row, col, new QTableWidgetItem(text)); };
        set(0, QString::number(r.id) + (r.baseline ? QStringLiteral(" (baseline)") : QString()));
        set(1, tubeWhenText(r));
        if (r.excluded || r.noDepthInCommon) {
            set(7, r.excluded ? QStringLiteral("excluded") : QStringLiteral("no depth in common with the baseline"));
            for (int c = 0; c < head.size(); ++c)
                if (auto *item = m_table->item(row, c))
                    item->setForeground(Qt::gray);
            continue;
        }
        set(2, QString::number(r.largest, 'f', decimals));
        set(3, QString::number(r.largestDepth, 'f', 1));
        set(4, bearingText(r.largestBearing));
        set(5, r.rate ? QString::number(*r.rate, 'f', 3) : QStringLiteral("-"));
        set(6, r.rate ? QString::number(r.rateDepth, 'f', 1) : QStringLiteral("-"));
        set(7, r.state.text);
        m_table->item(row, 7)->setForeground(stateColor(r.state.level));
        if (r.state.level != TubeState::Normal) {
            QFont f = m_table->font();
            f.setBold(true);
            m_table->item(row, 7)->setFont(f);
        }
        const QString more = tubeCorrectionText(r);
        set(8, r.corrected ? QStringLiteral("%1, %2").arg(r.correction[0], 0, 'f', 3).arg(r.correction[1], 0, 'f', 3)
                                 + (more.isEmpty() ? QString() : QStringLiteral("; ") + more)
                           : QStringLiteral("-"));
    }
    m_table->resizeColumnsToContents();

    const TubeSurveyResult *n = m_history.newest();
    QString state = n ? QStringLiteral("Newest survey %1 (%2): %3").arg(n->id).arg(tubeWhenText(*n), n->state.text)
                      : QStringLiteral("No survey in the history");
    state += QStringLiteral("  \u2014  values in %1").arg(m_history.unit());
    if (m_history.baselineId)
        state += QStringLiteral(", baseline survey %1%2")
                     .arg(*m_history.baselineId)
                     .arg(m_history.baselineDefault ? QStringLiteral(" (the oldest)") : QString());
    m_state->setText(state);
    m_state->setStyleSheet(QStringLiteral("color: %1; font-weight: bold")
                               .arg(stateColor(n ? n->state.level : TubeState::Normal).name()));

    // The list of surveys with their check boxes, and the incremental chooser.
    m_filling = true;
    const qint64 incremental = m_incrementalSurvey->currentData().toLongLong();
    m_list->clear();
    m_incrementalSurvey->clear();
    for (const TubeSurveyResult &r : m_history.surveys) {
        if (r.excluded)
            continue;
        auto *item = new QListWidgetItem(QStringLiteral("%1  %2").arg(tubeWhenText(r)).arg(r.id), m_list);
        item->setData(Qt::UserRole, r.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_shown.value(r.id, true) ? Qt::Checked : Qt::Unchecked);
        m_incrementalSurvey->addItem(QStringLiteral("%1  (survey %2)").arg(tubeWhenText(r)).arg(r.id), r.id);
    }
    const int at = m_incrementalSurvey->findData(incremental);
    m_incrementalSurvey->setCurrentIndex(at >= 0 ? at : m_incrementalSurvey->count() - 1);
    m_filling = false;
}

void TubeWindow::drawProfile(int which)
{
    const QList<qint64> shownList = shownSurveys();
    const QSet<qint64> shown(shownList.begin(), shownList.end());
    // Only the surveys shown get curves; their colours keep their place in
    // the whole history, so a survey keeps its shade.
    {
        DepthPlot plot = profilePlot(m_history, which);
        DepthPlot kept = plot;
        kept.series.clear();
        qsizetype i = 0;
        for (const TubeSurveyResult &r : m_history.surveys) {
            if (r.excluded)
                continue;
            if (shown.contains(r.id))
                kept.series << plot.series[i];
            ++i;
        }
        const qsizetype curves = kept.series.size();
        // The levels as lines across the resultant, from the top to the deepest depth.
        if (which == 2)
            for (const auto &[level, name, colour] : {std::tuple{m_settings.alert, "alert", QColor(215, 130, 0)},
                                                    std::tuple{m_settings.alarm, "alarm", QColor(200, 0, 0)}})
                if (level) {
                    PlotSeries s{QStringLiteral("%1 %2").arg(QLatin1String(name), tubeValueText(*level, m_history.millimetres)),
                                 colour, {QPointF(*level, 0), QPointF(*level, std::max(kept.deepest, 1.0))}};
                    s.dashed = true;
                    kept.series << s;
                }
        m_profile[which]->setPlot(kept);
        const auto markers = m_profile[which]->chart()->legend()->markers();
        // A legend of dates, short enough to read: the newest dozen (and the levels).
        for (qsizetype k = 0; k < curves && k < markers.size(); ++k)
            markers[k]->setVisible(k >= curves - 12);
    }
}

void TubeWindow::drawIncremental()
{
    // The incremental profile of the survey chosen: shear zones are spikes.
    DepthPlot inc;
    inc.title = QStringLiteral("Incremental displacement");
    inc.valueLabel = m_history.unit();
    if (const TubeSurveyResult *r = m_history.find(m_incrementalSurvey->currentData().toLongLong())) {
        for (int c = 0; c < 2; ++c) {
            PlotSeries s{c ? QStringLiteral("B") : QStringLiteral("A"), channelColor(c), {}};
            for (const TubeDepth &d : r->depths) {
                s.points << QPointF(d.incremental[c], d.depth);
                inc.deepest = std::max(inc.deepest, d.depth);
            }
            inc.series << s;
        }
        if (r->corrected)
            inc.title += QStringLiteral(" (bias correction A %1, B %2 taken off)")
                             .arg(r->correction[0], 0, 'f', 3)
                             .arg(r->correction[1], 0, 'f', 3);
    }
    m_incremental->setPlot(inc);
}

void TubeWindow::drawChecksums()
{
    const QList<qint64> shown = shownSurveys();
    // Checksums with pairs: S1 + S3 and S2 + S4 of the newest survey shown.
    DepthPlot sums;
    sums.title = m_settings.reduction == Reduction::Pairs ? QStringLiteral("Checksums")
                                                          : QStringLiteral("Checksums (with the pairs reduction)");
    sums.valueLabel = QStringLiteral("reading units");
    if (m_settings.reduction == Reduction::Pairs) {
        qsizetype count = shown.size(), i = 0;
        for (const TubeSurveyResult &r : m_history.surveys) {
            if (!shown.contains(r.id))
                continue;
            for (int c = 0; c < 2; ++c) {
                PlotSeries s{QStringLiteral("%1 %2").arg(c ? QStringLiteral("S2+S4") : QStringLiteral("S1+S3"),
                                                          tubeWhenText(r)),
                             c ? tubeCurveColor(i, count).darker(130) : tubeCurveColor(i, count), {}};
                for (const TubeDepth &d : r.depths)
                    if (d.checksum[c]) {
                        s.points << QPointF(*d.checksum[c], d.depth);
                        sums.deepest = std::max(sums.deepest, d.depth);
                    }
                sums.series << s;
            }
            ++i;
        }
    }
    m_checksums->setPlot(sums);
}

void TubeWindow::drawTimeHistory()
{
    QChart *chart = m_time->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *a : chart->axes())
        chart->removeAxis(a);
    chart->setTitle(QStringLiteral("Cumulative resultant against date"));
    auto *dates = new QDateTimeAxis(chart);
    dates->setFormat(QStringLiteral("dd/MM/yy"));
    dates->setTitleText(QStringLiteral("date"));
    auto *values = new QValueAxis(chart);
    values->setTitleText(QStringLiteral("cumulative resultant (%1)").arg(m_history.unit()));
    chart->addAxis(dates, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    qint64 first = 0, last = 0;
    double high = 0;
    const QColor colors[] = {QColor(200, 30, 30), QColor(30, 90, 200), QColor(30, 150, 60), QColor(150, 60, 160)};
    for (qsizetype i = 0; i < m_timeDepths.size(); ++i) {
        auto *line = new QLineSeries;
        line->setName(QStringLiteral("%1 m").arg(m_timeDepths[i], 0, 'f', 1));
        line->setColor(colors[i % 4]);
        line->setPointsVisible(true);
        for (const TubeSurveyResult &r : m_history.surveys) {
            if (r.excluded || !r.when.isValid())
                continue;
            for (const TubeDepth &d : r.depths)
                if (std::abs(d.depth - m_timeDepths[i]) < 0.05) {
                    // Dates as they stand in the header, shown as they are.
                    const QDateTime shownAt(r.when.date(), r.when.time());
                    const qint64 t = shownAt.toMSecsSinceEpoch();
                    line->append(double(t), d.resultant);
                    first = first ? std::min(first, t) : t;
                    last = std::max(last, t);
                    high = std::max(high, d.resultant);
                }
        }
        chart->addSeries(line);
        line->attachAxis(dates);
        line->attachAxis(values);
    }
    // The levels as lines across the dates.
    for (const auto &[level, name, colour] : {std::tuple{m_settings.alert, "alert", QColor(215, 130, 0)},
                                            std::tuple{m_settings.alarm, "alarm", QColor(200, 0, 0)}}) {
        if (!level || !first)
            continue;
        auto *line = new QLineSeries;
        line->setName(QStringLiteral("%1 %2").arg(QLatin1String(name), tubeValueText(*level, m_history.millimetres)));
        line->setPen(QPen(colour, 1.5, Qt::DashLine));
        line->append(double(first), *level);
        line->append(double(std::max(last, first + 1)), *level);
        chart->addSeries(line);
        line->attachAxis(dates);
        line->attachAxis(values);
        high = std::max(high, *level);
    }
    if (first && last > first)
        dates->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
    values->setRange(0, high > 0 ? high * 1.1 : 1);
    values->applyNiceNumbers();
}

TubeWindow *openTubeWindow(Archive &archive, qint64 id, Operator *op, QWidget *parent)
{
    const auto e = archive.entry(id);
    if (!e) {
        if (op)
            op->alert(QStringLiteral("Attention: ") + archive.error());
        return nullptr;
    }
    auto *w = new TubeWindow(archive, TubeKey{e->client, e->site, e->tube}, op, parent);
    bringForward(w);
    return w;
}
