/*
 * Lists the archive's tubes in a sorted grid, reading them from the archive again whenever the
 * filter text changes. The sort column and order are saved in QSettings whenever they change, and
 * restored on opening. Publish runs in a QThread of its own, which opens its own Archive at the
 * same path, builds the rows and histories, and writes the site. It passes progress and the result
 * back to this window's thread with QMetaObject::invokeMethod. m_thread is non-null only during a
 * publish. That blocks a second publish, keeps the status summary from overwriting the publish
 * message, and makes the destructor wait for the thread.
 */
#include "tubeswindow.h"

#include "screenfit.h"
#include "tubeoverviewmodel.h"
#include "tubewindow.h"

#include "archive/archive.h"
#include "archive/statealerts.h"
#include "archive/tubeoverview.h"
#include "core/operator.h"
#include "report/sitewriter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

namespace {
const char *const sortColumnKey = "tubes/sortColumn";
const char *const sortOrderKey = "tubes/sortOrder";
} // namespace

TubesWindow::TubesWindow(Archive &archive, Operator *op, QWidget *parent)
    : QWidget(parent, Qt::Window), m_archive(archive), m_op(op)
{
    setObjectName(QStringLiteral("TubesWindow"));
    setWindowTitle(QStringLiteral("Tubes"));
    resizeWithinScreen(this, QSize(1150, 520));
    closeOnEscape(this);

    // A cancelled dialog gives an empty string, which ends publish() without doing anything.
    choosePublishFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Publish the tubes into"));
    };
    // Cancel gives nullopt and leaves the command unchanged. An accepted empty text means no
    // command.
    askAlertCommand = [this](const QString &current) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(
            this, QStringLiteral("Alerts"),
            QStringLiteral("Command run for each tube whose state changes after a download, an import or a sync\n"
                           "(/bin/sh -c; the facts in MARVOLEX_CLIENT, MARVOLEX_SITE, MARVOLEX_TUBE, MARVOLEX_STATE,\n"
                           "MARVOLEX_PREVIOUS_STATE, MARVOLEX_TEXT, MARVOLEX_SURVEY_DATE); empty: none:"),
            QLineEdit::Normal, current, &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };

    auto *root = new QVBoxLayout(this);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Find (client, site, tube):"), this));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("tubesFilter"));
    m_filter->setClearButtonEnabled(true);
    filterRow->addWidget(m_filter, 1);
    root->addLayout(filterRow);

    m_model = new TubeOverviewModel(this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    // Sorts by the model's Qt::UserRole values, not by the text shown.
    m_sorted->setSortRole(Qt::UserRole);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("tubesGrid"));
    m_grid->setModel(m_sorted);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setWordWrap(false);
    m_grid->setSortingEnabled(true);
    const QSettings settings;
    // Defaults to column 0 in descending order. Any stored order other than ascending is read as
    // descending.
    m_grid->sortByColumn(settings.value(QLatin1String(sortColumnKey), 0).toInt(),
                         settings.value(QLatin1String(sortOrderKey), int(Qt::DescendingOrder)).toInt() == int(Qt::AscendingOrder)
                             ? Qt::AscendingOrder
                             : Qt::DescendingOrder);
    root->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    m_publish = new QPushButton(QStringLiteral("Publish\u2026"), this);
    m_publish->setObjectName(QStringLiteral("publishButton"));
    m_publish->setToolTip(QStringLiteral("Write the tubes listed as a web site for the client (index.html, one page a tube)"));
    m_alerts = new QPushButton(QStringLiteral("Alerts\u2026"), this);
    m_alerts->setObjectName(QStringLiteral("alertsButton"));
    m_alerts->setToolTip(QStringLiteral("The command this computer runs when a tube's state changes"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("publishProgress"));
    m_progress->hide();
    buttons->addWidget(m_publish);
    buttons->addWidget(m_alerts);
    buttons->addWidget(m_progress, 1);
    buttons->addStretch(0);
    root->addLayout(buttons);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("tubesStatus"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    root->addWidget(m_status);

    // Every keystroke in the filter queries the archive again.
    connect(m_filter, &QLineEdit::textChanged, this, &TubesWindow::refresh);
    connect(m_grid, &QTableView::doubleClicked, this, &TubesWindow::openTube);
    connect(m_grid->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, &TubesWindow::keepSort);
    connect(m_publish, &QPushButton::clicked, this, &TubesWindow::publish);
    connect(m_alerts, &QPushButton::clicked, this, &TubesWindow::editAlerts);
    refresh();
}

TubesWindow::~TubesWindow()
{
    // A running publish is waited for before its thread object is deleted.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void TubesWindow::refresh()
{
    const auto rows = tubeOverview(m_archive, m_filter->text(), QDate::currentDate());
    // On an error the grid keeps its previous rows, and only the status line changes.
    if (!rows) {
        say(QStringLiteral("Attention: ") + rows.error().sentence);
        return;
    }
    m_model->setRows(*rows);
    m_grid->resizeColumnsToContents();
    // While publishing, the status line keeps the publish message.
    if (!m_thread)
        say(overviewSummary(*rows));
}

int TubesWindow::rowCount() const
{
    return m_sorted->rowCount();
}

QString TubesWindow::tubeAt(int row) const
{
    // The row is taken as sorted now, because the index comes from the proxy.
    return m_sorted->index(row, 3).data().toString();
}

void TubesWindow::openTube(const QModelIndex &index)
{
    // The model's row() uses source order, so the sorted index is mapped back first.
    const TubeOverviewRow &r = m_model->row(m_sorted->mapToSource(index).row());
    if (!r.newestId) {
        say(QStringLiteral("Attention: tube %1 has no survey that is not excluded").arg(r.tube.trimmed()));
        return;
    }
    openTubeWindow(m_archive, *r.newestId, m_op, this);
}

void TubesWindow::keepSort()
{
    QSettings s;
    s.setValue(QLatin1String(sortColumnKey), m_grid->horizontalHeader()->sortIndicatorSection());
    s.setValue(QLatin1String(sortOrderKey), int(m_grid->horizontalHeader()->sortIndicatorOrder()));
}

void TubesWindow::editAlerts()
{
    // Starts from the stored command. nullopt, from Cancel, leaves it as it is.
    const auto command = askAlertCommand(storedAlertCommand());
    if (!command)
        return;
    // Stored as typed. Only the status line trims it.
    storeAlertCommand(*command);
    say(command->trimmed().isEmpty() ? QStringLiteral("No state-change command")
                                     : QStringLiteral("State-change command kept: ") + command->trimmed());
}

void TubesWindow::publish()
{
    // One publish at a time.
    if (m_thread)
        return;
    const QString dir = choosePublishFolder();
    if (dir.isEmpty())
        return;
    // A refused folder is reported three ways: in the status line, to the operator if there is
    // one, and through published(false).
    if (const QString refused = siteFolderRefusal(dir); !refused.isEmpty()) {
        const QString text = QStringLiteral("Attention: ") + refused;
        say(text);
        if (m_op)
            m_op->alert(text);
        emit published(false, text);
        return;
    }
    // The site is written in a thread of its own, on a connection of its own.
    const QString path = m_archive.path();
    // Read now, so typing during the publish does not change which tubes are written.
    const QString filter = m_filter->text();
    m_publish->setEnabled(false);
    // A range of 0 to 0 shows a busy bar until the first progress report sets a real range.
    m_progress->setRange(0, 0);
    m_progress->show();
    say(QStringLiteral("Publishing into %1\u2026").arg(QDir::toNativeSeparators(dir)));
    // This body runs in the worker thread. It uses its own Archive opened from path and never
    // touches m_archive.
    m_thread = QThread::create([this, path, filter, dir] {
        Archive archive;
        SitePublish done;
        // Starts as an error, so a failed open falls through to the Failed outcome below.
        ArchiveResult<QList<TubeOverviewRow>> rows = ArchiveError{};
        if (const auto opened = archive.open(path); !opened)
            rows = opened.error();
        else
            rows = tubeOverview(archive, filter, QDate::currentDate());
        if (!rows) {
            done.outcome = SitePublish::Outcome::Failed;
            done.message = rows.error().sentence;
        } else {
            SiteInfo site;
            // A server address is shown in full, a file by its name alone.
            site.archiveName = Archive::isServerAddress(path) ? path : QFileInfo(path).fileName();
            site.made = QDateTime::currentDateTime();
            site.filter = filter;
            done = publishSite(
                dir, site, *rows,
                rowHistories(archive, *rows),
                [this](int pages, int total) {
                    // The callback runs in the worker thread. The widgets are changed only in the
                    // queued call, which runs in this window's thread.
                    QMetaObject::invokeMethod(this, [this, pages, total] {
                        m_progress->setRange(0, total);
                        m_progress->setValue(pages);
                    });
                });
        }
        // Queued to this window's thread. The wait returns once the worker's body has returned, so
        // the thread can then be deleted. m_thread is reset before published() is sent, so
        // publishing() is already false for anyone listening.
        QMetaObject::invokeMethod(this, [this, done, dir] {
            m_thread->wait();
            delete m_thread;
            m_thread = nullptr;
            m_progress->hide();
            m_publish->setEnabled(true);
            const bool ok = done.outcome == SitePublish::Outcome::Done;
            // The success message counts the pages written and gives the path of the site's index
            // file.
            const QString text = ok ? QStringLiteral("Published %1 into %2")
                                          .arg(tubesCounted(done.pages))
                                          .arg(QDir::toNativeSeparators(QDir(dir).filePath(QLatin1String(siteIndexName))))
                                    : QStringLiteral("Attention: the site was not published: ") + done.message;
            say(text);
            if (!ok && m_op)
                m_op->alert(text);
            emit published(ok, text);
        });
    });
    // Started only after m_thread is assigned, because the queued finish reads m_thread.
    m_thread->start();
}

void TubesWindow::say(const QString &text)
{
    m_status->setText(text);
}
