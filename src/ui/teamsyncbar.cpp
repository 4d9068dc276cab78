/*
 * Shows and edits the team archive's server address and runs a sync between the open local archive
 * and that server on a worker thread. The address goes through the replaceable loadAddress,
 * saveAddress and chooseAddress hooks, and chooseServer refuses addresses that are not server
 * addresses or that carry a password. startSync opens fresh connections inside the thread and
 * reports progress and the outcome back to the widget by queued calls. finished then joins and
 * deletes the thread. refreshCount redraws the labels and button states from m_address, m_thread
 * and the local archive after each change.
 */
#include "teamsyncbar.h"

#include "archive/archive.h"
#include "archive/serveraddress.h"
#include "archive/sync.h"
#include "archive/syncmarks.h"
#include "core/operator.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QThread>
#include <QVBoxLayout>
#include <QUrl>

namespace {

const QString settingsKey = QStringLiteral("team/archive");

// A password found either by QUrl or by addressCarriesPassword is enough to refuse the address.
bool carriesPassword(const QString &address)
{
    const QUrl url(address.trimmed());
    return !url.password().isEmpty() || addressCarriesPassword(address.trimmed());
}

} // namespace

TeamSyncBar::TeamSyncBar(Archive &archive, Operator &op, QWidget *parent)
    : QWidget(parent), m_archive(archive), m_op(op)
{
    setObjectName(QStringLiteral("teamSyncBar"));
    loadAddress = [] { return QSettings().value(settingsKey).toString(); };
    saveAddress = [](const QString &a) {
        QSettings s;
        s.setValue(settingsKey, a);
        s.sync();
    };
    chooseAddress = [this](const QString &current) {
        return QInputDialog::getText(this, QStringLiteral("Team archive"),
                                     QStringLiteral("Server address (postgresql://USER@HOST/DATABASE; the password "
                                                    "goes in ~/.pgpass):"),
                                     QLineEdit::Normal, current);
    };

    // The address and the buttons; below, the progress or what the last
    // sync did and how many surveys are not sent yet.
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    m_where = new QLabel(this);
    m_where->setObjectName(QStringLiteral("teamArchiveLabel"));
    m_where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long address (a socket folder, parameters) never widens the window;
    // the tooltip holds all of it.
    m_where->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_choose = new QPushButton(QStringLiteral("Team archive\u2026"), this);
    m_choose->setObjectName(QStringLiteral("teamArchiveButton"));
    m_choose->setAutoDefault(false);
    m_sync = new QPushButton(QStringLiteral("Sync with team archive"), this);
    m_sync->setObjectName(QStringLiteral("syncButton"));
    m_sync->setAutoDefault(false);
    row->addWidget(m_where, 1);
    row->addWidget(m_choose);
    row->addWidget(m_sync);
    rows->addLayout(row);
    auto *state = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("syncProgress"));
    m_progress->setVisible(false);
    m_unsent = new QLabel(this);
    m_unsent->setObjectName(QStringLiteral("unsentLabel"));
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("syncResultLabel"));
    m_result->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    state->addWidget(m_progress, 1);
    state->addWidget(m_result, 1);
    state->addWidget(m_unsent);
    rows->addLayout(state);

    connect(m_choose, &QPushButton::clicked, this, &TeamSyncBar::chooseServer);
    connect(m_sync, &QPushButton::clicked, this, &TeamSyncBar::startSync);
    // The stored address is read once the tests had their chance to replace loadAddress.
    QMetaObject::invokeMethod(this, [this] {
        if (m_address.isEmpty()) {
            m_address = loadAddress();
            refreshCount();
        }
    }, Qt::QueuedConnection);
    // This immediate refresh shows "Team archive: none" until the queued load has run.
    refreshCount();
}

TeamSyncBar::~TeamSyncBar()
{
    // Setting m_stop makes the progress callback return false; wait() then blocks until the thread
    // body returns, so the thread is not deleted while it runs.
    if (m_thread) {
        m_stop = true;
        m_thread->wait();
        delete m_thread;
    }
}

void TeamSyncBar::refreshCount()
{
    // The unsent count and the Sync button need a local archive: a closed archive, or one opened
    // at a server address, gives no count and a disabled button.
    const bool local = m_archive.isOpen() && !Archive::isServerAddress(m_archive.path());
    m_where->setText(m_address.isEmpty() ? QStringLiteral("Team archive: none")
                                         : QStringLiteral("Team archive: ") + Archive::addressShown(m_address));
    m_where->setToolTip(m_where->text());
    m_result->setText(m_lastResult.isEmpty() ? QString() : QStringLiteral("Last sync: ") + m_lastResult);
    m_result->setVisible(!m_thread);
    // Sync also stays disabled for a read-only archive and while a thread runs; choosing a server
    // is blocked only while a thread runs.
    m_sync->setEnabled(!m_address.isEmpty() && local && !m_archive.readOnly() && !m_thread);
    m_choose->setEnabled(!m_thread);
    if (m_address.isEmpty() || !local) {
        m_unsent->clear();
        return;
    }
    // On error the sentence is shown in place of the count; a count of exactly 1 is singular, and
    // any other number, 0 included, takes the plural.
    const auto unsent = SyncMarks(m_archive).unsent(m_address);
    if (!unsent) {
        m_unsent->setText(QStringLiteral("Attention: ") + unsent.error().sentence);
        return;
    }
    m_unsent->setText(*unsent == 1 ? QStringLiteral("1 survey not yet sent")
                                   : QStringLiteral("%1 surveys not yet sent").arg(*unsent));
}

void TeamSyncBar::chooseServer()
{
    // An address refused earlier comes back as it was typed (its password
    // as "***"), to be put right rather than typed again.
    const QString typed = chooseAddress(m_typed.isEmpty() ? m_address : m_typed).trimmed();
    // Input is trimmed, so an empty result (Cancel or blanks only) leaves everything as it was.
    if (typed.isEmpty())
        return;
    if (!Archive::isServerAddress(typed)) {
        // The refused text is kept through maskedAddress; that form is shown in the alert and
        // offered the next time.
        m_typed = maskedAddress(typed);
        m_op.alert(QStringLiteral("Attention: \"%1\" is not a team archive address; write "
                                  "postgresql://[USER@][HOST][:PORT]/DATABASE")
                       .arg(m_typed));
        return;
    }
    if (carriesPassword(typed)) {
        m_typed = maskedAddress(typed);
        m_op.alert(QStringLiteral("Attention: the address %1 carries a password, which is never kept; put it in "
                                  "~/.pgpass or in PGPASSWORD")
                       .arg(m_typed));
        return;
    }
    // Only an accepted address clears the refused text and the last result, is saved through
    // saveAddress, and redraws the bar.
    m_typed.clear();
    m_address = typed;
    m_lastResult.clear();
    saveAddress(m_address);
    refreshCount();
}

void TeamSyncBar::startSync()
{
    // A second click during a sync, or a click with no address, does nothing.
    if (m_thread || m_address.isEmpty())
        return;
    // The path and the address are copied for the thread, which opens its own Archive objects and
    // does not use m_archive from the worker thread.
    const QString localPath = m_archive.path();
    const QString address = m_address;
    m_stop = false;
    // A range of 0..0 puts the bar in busy mode until the first progress report supplies a total.
    m_progress->setRange(0, 0);
    m_progress->setVisible(true);
    m_result->setVisible(false);
    m_sync->setEnabled(false);
    m_choose->setEnabled(false);
    m_thread = QThread::create([this, localPath, address] {
        // Connections of this thread's own.
        Archive local;
        Archive server;
        bool ok = false;
        QString text;
        if (const auto opened = local.open(localPath); !opened) {
            text = opened.error().sentence;
        } else if (const auto reached = server.open(address); !reached) {
            text = reached.error().sentence;
        } else {
            const auto result = syncArchives(
                local, server,
                [this](int done, int total) {
                    // Progress reaches the widget through its own thread's event loop; the
                    // callback returns false once the destructor has set m_stop.
                    QMetaObject::invokeMethod(this, [this, done, total] { progressed(done, total); },
                                              Qt::QueuedConnection);
                    return !m_stop.load();
                });
            ok = result.has_value();
            text = ok ? result->text() : result.error().sentence;
        }
        // The outcome also arrives by a queued call; on failure the text is the first error met:
        // opening the local archive, reaching the server, or the sync itself.
        QMetaObject::invokeMethod(this, [this, ok, text] { finished(ok, text); }, Qt::QueuedConnection);
    });
    m_thread->start();
}

void TeamSyncBar::progressed(int done, int total)
{
    // A zero total would leave the range empty, so max with 1 and a value of 1 show the bar full
    // instead, e.g. total 0 gives range 0..1 and value 1.
    m_progress->setRange(0, std::max(total, 1));
    m_progress->setValue(total > 0 ? done : 1);
}

void TeamSyncBar::finished(bool ok, const QString &text)
{
    // The worker posts this call as its last step, so wait() only covers its return; m_thread is
    // reset before refreshCount so the buttons are enabled again.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_progress->setVisible(false);
    // A failed sync clears the last result, so the "Last sync:" text disappears and an alert says
    // why; synced is emitted in both cases.
    m_lastResult = ok ? text : QString();
    refreshCount();
    emit synced();
    if (!ok)
        m_op.alert(QStringLiteral("Attention: the sync with the team archive did not finish: ") + text);
}
