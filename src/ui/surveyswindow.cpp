/*
 * Builds the Surveys window: a table fed by SurveyListModel through TubeStateColumn, a read-only
 * header pane and a row of action buttons. refresh rereads the filtered list from the archive on
 * every filter keystroke and after a team sync, then restores the previous selection by id.
 * Selection changes drive showSelected, which fills the header pane and calls updateButtons. Each
 * action reads the selected id and works through SurveyStore, TubeSettingsStore or the export
 * writers. Failures go to Operator::alert, successes to the status label, and the list is read
 * again whenever the archive changed.
 */
#include "surveyswindow.h"
#include "screenfit.h"
#include "surveylistmodel.h"
#include "tubestatecolumn.h"
#include "tubeswindow.h"
#include "tubewindow.h"
#include "teamsyncbar.h"

#include "archive/archive.h"
#include "archive/exportsurvey.h"
#include "archive/summary.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"
#include "core/operator.h"
#include "survey/csv.h"
#include "survey/headertext.h"
#include "survey/quality.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

SurveysWindow::SurveysWindow(Archive &archive, Operator &op, QWidget *parent)
    : QWidget(parent, Qt::Window), m_archive(archive), m_op(op)
{
    setObjectName(QStringLiteral("SurveysWindow"));
    setWindowTitle(QStringLiteral("Surveys"));
    resizeWithinScreen(this, QSize(1000, 600));
    closeOnEscape(this);

    chooseFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Export files into"));
    };
    chooseCsvFile = [this](const QString &suggested) {
        // The suggested name is placed in m_startFolder when that is an existing folder, otherwise
        // in the home folder.
        const QDir start(m_startFolder.isEmpty() || !QFileInfo(m_startFolder).isDir() ? QDir::homePath()
                                                                                     : m_startFolder);
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export CSV"), start.filePath(suggested),
                                            QStringLiteral("CSV files (*.csv)"));
    };

    auto *root = new QVBoxLayout(this);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Find (client, site, tube):"), this));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("surveysFilter"));
    m_filter->setClearButtonEnabled(true);
    filterRow->addWidget(m_filter, 1);
    root->addLayout(filterRow);

    auto *split = new QSplitter(Qt::Vertical, this);
    m_grid = new QTableView(split);
    m_grid->setObjectName(QStringLiteral("surveysGrid"));
    // Whole rows, one at a time, so selectedRows(0) in selectedId finds at most one index.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setWordWrap(false);
    // The archive's list with the baseline, the downloads and the check in
    // columns of their own, then each survey's state in its tube's history.
    m_model = new SurveyListModel(archive, this);
    m_states = new TubeStateColumn(m_archive, this);
    m_states->setSourceModel(m_model);
    m_grid->setModel(m_states);
    m_header = new QPlainTextEdit(split);
    m_header->setObjectName(QStringLiteral("surveyHeader"));
    m_header->setReadOnly(true);
    m_header->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    split->addWidget(m_grid);
    split->addWidget(m_header);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    root->addWidget(split, 1);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_show = button("showSurveyButton", QStringLiteral("Show survey"));
    m_exportFiles = button("exportFilesButton", QStringLiteral("Export files\u2026"));
    m_exportCsv = button("exportCsvButton", QStringLiteral("Export CSV\u2026"));
    m_baseline = button("setBaselineButton", QStringLiteral("Set as baseline"));
    m_delete = button("deleteSurveyButton", QStringLiteral("Delete\u2026"));
    m_tube = button("tubeButton", QStringLiteral("Tube\u2026"));
    // Tubes… does not depend on the selection, so it needs no member for updateButtons.
    auto *tubes = button("tubesButton", QStringLiteral("Tubes\u2026"));
    tubes->setToolTip(QStringLiteral("Every tube at a glance: state, last survey, largest movement, when the next survey is due"));
    connect(tubes, &QPushButton::clicked, this, &SurveysWindow::openTubes);
    buttons->addStretch(1);
    root->addLayout(buttons);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("surveysStatus"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    root->addWidget(m_status);
    m_team = new TeamSyncBar(m_archive, m_op, this);
    root->addWidget(m_team);
    // A team sync may change the archive's surveys, so the list is read again.
    connect(m_team, &TeamSyncBar::synced, this, &SurveysWindow::refresh);

    // Every keystroke in the filter reruns the archive query; nothing is filtered locally.
    connect(m_filter, &QLineEdit::textChanged, this, &SurveysWindow::refresh);
    connect(m_show, &QPushButton::clicked, this, [this] {
        if (const qint64 id = selectedId())
            emit showSurveyRequested(id);
    });
    // A double-click goes through the Show button's click, so it does nothing while that button is
    // disabled.
    connect(m_grid, &QTableView::doubleClicked, m_show, &QPushButton::click);
    connect(m_exportFiles, &QPushButton::clicked, this, &SurveysWindow::exportFiles);
    connect(m_exportCsv, &QPushButton::clicked, this, &SurveysWindow::exportCsv);
    connect(m_delete, &QPushButton::clicked, this, &SurveysWindow::deleteSelected);
    connect(m_baseline, &QPushButton::clicked, this, &SurveysWindow::setBaseline);
    connect(m_tube, &QPushButton::clicked, this, &SurveysWindow::openTube);
    // The first read fills the grid, connects its selection model and sets the buttons' initial
    // state.
    refresh();
}

SurveysWindow::~SurveysWindow() = default;

void SurveysWindow::refresh()
{
    // The id is taken before setEntries resets the model, because the reset drops the selection.
    const qint64 keep = selectedId();
    const auto entries = SurveyStore(m_archive).list(m_filter->text());
    // A failed query empties the grid rather than leaving old rows in it.
    m_model->setEntries(entries ? *entries : QList<ArchiveEntry>());
    if (!entries)
        say(QStringLiteral("Attention: ") + entries.error().sentence);
    m_states->refresh();
    if (m_tubes)
        m_tubes->refresh();
    if (m_team)
        m_team->refreshCount();
    // This is connected here, once the grid has a model. UniqueConnection keeps repeated refreshes
    // from adding the same connection again.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SurveysWindow::showSelected, Qt::UniqueConnection);
    m_grid->resizeColumnsToContents();
    // When the old id is still listed, selectRow fires selectionChanged and showSelected runs from
    // there. Otherwise it is called directly so the header pane and buttons match the empty
    // selection.
    if (!keep || !selectId(keep))
        showSelected();
}

qint64 SurveysWindow::selectedId() const
{
    if (!m_grid || !m_grid->selectionModel())
        return 0;
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows(0);
    // This relies on column 0 holding the survey id, as SurveyListModel's column 0 does; 0 means
    // nothing is selected.
    return rows.isEmpty() ? 0 : m_grid->model()->data(rows.first()).toLongLong();
}

bool SurveysWindow::selectId(qint64 id)
{
    const int r = m_model->rowOf(id);
    if (r < 0)
        return false;
    m_grid->selectRow(r);
    return true;
}

void SurveysWindow::showSelected()
{
    const qint64 id = selectedId();
    // Buttons are updated before any early return, so they follow the selection even when loading
    // fails.
    updateButtons();
    if (!id) {
        m_header->clear();
        return;
    }
    SurveyStore surveys(m_archive);
    const auto survey = surveys.load(id);
    const auto entry = surveys.entry(id);
    // When both fail, the entry's error is the one shown.
    if (!survey || !entry) {
        m_header->setPlainText(QStringLiteral("Attention: ") + (!entry ? entry.error() : survey.error()).sentence);
        return;
    }
    // The header with the program's own captions, the check's verdict, then
    // the rest of the summary (the header file's raw lines left out).
    QStringList lines;
    for (const HeaderItem &item : headerItems(*survey)) {
        QString value = item.value;
        // Control characters (below 0x20, DEL and 0x80 to 0x9F) become '?', so a stray byte in a
        // header value cannot break the pane's lines.
        for (QChar &c : value)
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                c = u'?';
        lines << QStringLiteral("%1: %2").arg(item.caption, value);
    }
    lines << QString() << verdict(*survey, checkSurvey(*survey));
    const QString summary = surveySummary(*survey, *entry);
    // Only the summary from its first blank line on is kept. For "A\nB\n\nC", the pane gets the
    // header lines, the verdict, then "\n\nC". A summary without a blank line is appended whole
    // after one.
    const qsizetype rest = summary.indexOf(QStringLiteral("\n\n"));
    m_header->setPlainText(lines.join(u'\n') + (rest >= 0 ? summary.mid(rest) : QStringLiteral("\n\n") + summary));
}

void SurveysWindow::connectNotify(const QMetaMethod &signal)
{
    // Show survey is enabled only while something listens to showSurveyRequested, so a new
    // connection has to recheck the buttons.
    if (signal == QMetaMethod::fromSignal(&SurveysWindow::showSurveyRequested))
        updateButtons();
    QWidget::connectNotify(signal);
}

void SurveysWindow::updateButtons()
{
    // This guards against a call before the buttons exist, while m_show is still null.
    if (!m_show)
        return;
    const bool one = selectedId() != 0;
    // Delete and Set as baseline change the archive, so they also need it open and writable. The
    // exports and the Tube window only read it.
    const bool writable = m_archive.isOpen() && !m_archive.readOnly();
    m_show->setEnabled(one && isSignalConnected(QMetaMethod::fromSignal(&SurveysWindow::showSurveyRequested)));
    m_exportFiles->setEnabled(one);
    m_exportCsv->setEnabled(one);
    m_delete->setEnabled(one && writable);
    m_baseline->setEnabled(one && writable);
    m_tube->setEnabled(one);
}

void SurveysWindow::say(const QString &text)
{
    m_status->setText(text);
}

void SurveysWindow::exportFiles()
{
    const qint64 id = selectedId();
    if (!id)
        return;
    // The folder is asked for first, so cancelling costs no archive read.
    const QString folder = chooseFolder();
    if (folder.isEmpty())
        return;
    const auto survey = SurveyStore(m_archive).load(id);
    if (!survey) {
        m_op.alert(QStringLiteral("Attention: ") + survey.error().sentence);
        return;
    }
    const auto written = writeExportFiles(*survey, folder);
    if (!written) {
        m_op.alert(QStringLiteral("Attention: cannot write %1").arg(written.error().sentence));
        return;
    }
    QStringList shown;
    // Every written path is shown with the platform's separators, separated by commas.
    for (const QString &f : *written)
        shown << QDir::toNativeSeparators(f);
    say(QStringLiteral("Written: ") + shown.join(QStringLiteral(", ")));
}

void SurveysWindow::exportCsv()
{
    const qint64 id = selectedId();
    if (!id)
        return;
    // Unlike exportFiles, the survey is loaded before asking, because its stem names the suggested
    // file.
    const auto survey = SurveyStore(m_archive).load(id);
    if (!survey) {
        m_op.alert(QStringLiteral("Attention: ") + survey.error().sentence);
        return;
    }
    // "ACME SP -NORTHDAM-I-07-01.csv": the stem without its closing "-".
    QString name = survey->stem();
    // Every trailing '-' is removed, so "X-01--" becomes "X-01".
    while (name.endsWith(u'-'))
        name.chop(1);
    const QString path = chooseCsvFile(name + QStringLiteral(".csv"));
    if (path.isEmpty())
        return;
    QString error;
    if (!writeSurveyCsv(*survey, path, &error)) {
        m_op.alert(QStringLiteral("Attention: cannot write %1").arg(error));
        return;
    }
    say(QStringLiteral("Written: ") + QDir::toNativeSeparators(path));
}

void SurveysWindow::deleteSelected()
{
    const qint64 id = selectedId();
    // An id of 0, or an entry that cannot be read, ends the action without a message.
    const auto entry = id ? SurveyStore(m_archive).entry(id).optional() : std::nullopt;
    if (!entry)
        return;
    // simplified() closes up the gaps left by an empty client, site or tube.
    const QString what = QStringLiteral("%1 %2 %3").arg(entry->client, entry->site, entry->tube).simplified();
    // Asked over this window, in the program's sentence case; Enter is Cancel.
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    QStringLiteral("Delete survey %1 (%2) from the archive? Its export files are not touched.")
                        .arg(id)
                        .arg(what),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("confirmDelete"));
    box.button(QMessageBox::Ok)->setText(QStringLiteral("Delete"));
    // Both Enter and Escape answer Cancel, so deleting needs a click on Delete.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Ok)
        return;
    if (const auto removed = SurveyStore(m_archive).remove(id); !removed) {
        m_op.alert(QStringLiteral("Attention: the survey was not deleted: ") + removed.error().sentence);
        return;
    }
    say(QStringLiteral("Deleted survey %1").arg(id));
    // The list is read again so the row disappears. The kept id is no longer listed, so the header
    // pane is cleared.
    refresh();
}

void SurveysWindow::setBaseline()
{
    const qint64 id = selectedId();
    if (!id)
        return;
    if (const auto set = TubeSettingsStore(m_archive).setBaseline(id); !set) {
        m_op.alert(QStringLiteral("Attention: the baseline was not set: ") + set.error().sentence);
        return;
    }
    say(QStringLiteral("Survey %1 is the baseline of its tube").arg(id));
    // The list is read again because the Baseline column and the tube states shown beside it may
    // have changed.
    refresh();
}

void SurveysWindow::openTube()
{
    // openTubeWindow gets the Operator here, whereas openSurveyView passes none.
    if (const qint64 id = selectedId())
        openTubeWindow(m_archive, id, &m_op, this);
}

TubesWindow *SurveysWindow::openTubes()
{
    // There is one Tubes window per Surveys window, created on first use and owned by it; refresh
    // also refreshes it.
    if (!m_tubes)
        m_tubes = new TubesWindow(m_archive, &m_op, this);
    bringForward(m_tubes);
    return m_tubes;
}
