#pragma once

#include <QWidget>
#include <atomic>
#include <functional>

class Archive;
class Operator;
class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
struct SyncResult;

// The team archive row of the "Surveys" window: the server's address
// ("Team archive…", kept in the settings, never with a password), "Sync with
// team archive" with its progress bar, and how many surveys of this archive
// the server has not been sent yet. The sync runs on connections of its
// own in a thread, so the window (and a download) never waits for the network.
class TeamSyncBar : public QWidget
{
    Q_OBJECT
public:
    TeamSyncBar(Archive &archive, Operator &op, QWidget *parent = nullptr);
    ~TeamSyncBar() override;

    // The address kept between runs; settings unless replaced (the tests do).
    std::function<QString()> loadAddress;
    std::function<void(const QString &)> saveAddress;
    // Asks for the address, starting from the current one; empty is Cancel.
    std::function<QString(const QString &current)> chooseAddress;

    QString address() const { return m_address; }
    void setAddress(const QString &address) { m_address = address; refreshCount(); }
    bool syncing() const { return m_thread != nullptr; }
    // The count of surveys not sent yet, again.
    void refreshCount();
    void chooseServer();
    void startSync();

signals:
    // A sync ended (done or not): the list may hold new surveys.
    void synced();

private:
    void progressed(int done, int total);
    void finished(bool ok, const QString &text);

    Archive &m_archive;
    Operator &m_op;
    QString m_address;
    QString m_typed; // an address refused, as the next "Team archive…" starts from
    QString m_lastResult; // "sent 12 surveys, received 3, 240 already on both"
    QLabel *m_where = nullptr;
    QLabel *m_unsent = nullptr;
    QLabel *m_result = nullptr; // "Last sync: sent 12 surveys, received 3, 240 already on both"
    QPushButton *m_choose = nullptr;
    QPushButton *m_sync = nullptr;
    QProgressBar *m_progress = nullptr;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_stop{false};
};
