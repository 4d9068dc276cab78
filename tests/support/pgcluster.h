#pragma once

// A throw-away PostgreSQL cluster for the tests: initdb and pg_ctl in a
// temporary folder, listening only on a unix socket in that folder (nothing
// on the network), run as an unprivileged user ("nobody") when the tests run
// as root. Stopped and removed when the object goes, whatever the test did,
// and stopped too when the test process is killed.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class PgCluster
{
public:
    PgCluster() = default;
    ~PgCluster();
    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;

    // Starts the cluster (once); false with the reason in error(). With
    // `durable` the server syncs to the disk as a real one does (benchmarks);
    // without it, it does not (faster tests).
    bool start(bool durable = false);
    void stop();
    bool isRunning() const { return m_running; }
    QString error() const { return m_error; }

    // A new empty database; its address ("postgresql:///NAME?host=SOCKETDIR&user=...").
    QString createDatabase(const QString &name);
    QString uri(const QString &database) const;
    // Runs one statement as the cluster's superuser in `database`.
    bool exec(const QString &database, const QString &sql);
    QString socketDir() const;
    static QString superuser() { return QStringLiteral("marvolex"); }

private:
    bool run(const QString &program, const QStringList &args, int timeoutMs, QString *output = nullptr);
    // Stops the cluster should this process die without stop(): it waits
    // for the end of a pipe only this process holds.
    std::unique_ptr<QProcess> m_watchdog;
    QString m_bin;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_error;
    bool m_running = false;
};
