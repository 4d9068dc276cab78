/*
 * Runs a throwaway PostgreSQL server for tests in a temporary folder: `start` finds the server
 * binaries, creates a cluster with trust login for `superuser()`, and starts it listening only on
 * a Unix socket in the folder's "s" subfolder. `uri`, `exec` and `createDatabase` reach the server
 * through that socket, so they need a successful `start` first. Every failure leaves its text in
 * `m_error`. A watchdog shell is kept blocked reading its stdin; when that pipe closes, its `read`
 * returns and the shell stops the server and deletes the folder. `stop` kills the watchdog first
 * and then stops the server itself. Under root, each server command runs as "nobody" through
 * `runuser`.
 */
#include "pgcluster.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {

// initdb and pg_ctl: on PATH, or in Debian's versioned folder.
QString serverBinaries()
{
    // A `pg_ctl` on PATH is only used if `initdb` is on PATH too.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pg_ctl"));
    if (!onPath.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("initdb")).isEmpty())
        return QFileInfo(onPath).absolutePath();
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Numeric, descending sort, so "16" comes before "9" where a string sort would put "9" first.
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) {
        return a.toInt() > b.toInt();
    });
    // The first, and so highest, version folder holding `pg_ctl` is chosen; `initdb` is not
    // checked there.
    for (const QString &v : versions)
        if (QFileInfo::exists(lib.filePath(v + QStringLiteral("/bin/pg_ctl"))))
            return lib.filePath(v + QStringLiteral("/bin"));
    return {};
}

bool asRoot()
{
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false;
#endif
}

} // namespace

PgCluster::~PgCluster()
{
    stop();
}

QString PgCluster::socketDir() const
{
    // Empty until `start` has created the temporary folder.
    return m_dir ? m_dir->filePath(QStringLiteral("s")) : QString();
}

bool PgCluster::run(const QString &program, const QStringList &args, int timeoutMs, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QString exe = QDir(m_bin).filePath(program);
    QStringList argv = args;
    if (asRoot()) {
        // The server refuses to run as root.
        argv.prepend(exe);
        // The command becomes "runuser -u nobody -- <full path> <args>".
        argv = QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")} + argv;
        exe = QStringLiteral("runuser");
    }
    // Dereferences `m_dir`, so this may only be called once `start` has created the folder.
    p.setWorkingDirectory(m_dir->path());
    p.start(exe, argv);
    const bool done = p.waitForFinished(timeoutMs);
    const QString out = QString::fromLocal8Bit(p.readAll());
    if (output)
        *output = out;
    if (!done || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // Uses the program's own output, or QProcess's error text when it printed nothing, for
        // example when it could not be started.
        m_error = QStringLiteral("%1 failed: %2").arg(program, out.isEmpty() ? p.errorString() : out);
        if (!done)
            p.kill();
        return false;
    }
    return true;
}

bool PgCluster::start(bool durable)
{
    // A second call while running does nothing, and its `durable` argument is ignored.
    if (m_running)
        return true;
    m_bin = serverBinaries();
    if (m_bin.isEmpty()) {
        m_error = QStringLiteral("PostgreSQL's initdb and pg_ctl are not installed (scripts/setup installs them)");
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        m_error = QStringLiteral("Qt's PostgreSQL driver is not installed (libqt6sql6-psql)");
        return false;
    }
    m_dir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("mlxpg-XXXXXX")));
    if (!m_dir->isValid() || !QDir(m_dir->path()).mkpath(QStringLiteral("s"))) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
#ifdef Q_OS_UNIX
    // As root the server runs as "nobody", who must own the cluster folder and the socket folder
    // to write to them.
    if (asRoot()) {
        const passwd *pw = getpwnam("nobody");
        if (!pw) {
            m_error = QStringLiteral("no user \"nobody\" to run the server as");
            return false;
        }
        for (const QString &path : {m_dir->path(), socketDir()})
            if (::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) != 0) {
                m_error = QStringLiteral("cannot hand %1 to nobody").arg(path);
                return false;
            }
    }
#endif
    const QString data = m_dir->filePath(QStringLiteral("data"));
    // Trust login for the superuser, a fixed UTF8 encoding and C locale, and `-N` so initdb does
    // not wait for its files to be synced.
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), superuser(), QStringLiteral("--auth=trust"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("-N")},
             120000))
        return false;
    // An empty listen_addresses opens no TCP port; `-k` places the socket in the "s" folder that
    // `uri` and `exec` name as host.
    QString options = QStringLiteral("-c listen_addresses='' -k %1").arg(socketDir());
    if (!durable)
        options += QStringLiteral(" -F -c synchronous_commit=off -c full_page_writes=off");
    // `-w -t 120` has pg_ctl wait for the server to come up, and the 150 s process timeout leaves
    // room beyond that.
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), data, QStringLiteral("-l"), m_dir->filePath(QStringLiteral("log")),
              QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("120"),
              QStringLiteral("start")},
             150000))
        return false;
    m_running = true;
    QStringList stopCommand{QDir(m_bin).filePath(QStringLiteral("pg_ctl")), QStringLiteral("-D"), data,
                            QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")};
    if (asRoot())
        stopCommand = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("nobody"),
                                  QStringLiteral("--")}
            + stopCommand;
    m_watchdog = std::make_unique<QProcess>();
    m_watchdog->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_watchdog->setStandardOutputFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MLX_CLUSTER_DIR"), m_dir->path());
    m_watchdog->setProcessEnvironment(env);
    // The shell receives the stop command as "$0" and "$@"; it runs it only once `read` returns,
    // then deletes the cluster folder.
    m_watchdog->start(QStringLiteral("sh"),
                      QStringList{QStringLiteral("-c"),
                                  QStringLiteral("read x; \"$0\" \"$@\" >/dev/null 2>&1; rm -rf \"$MLX_CLUSTER_DIR\"")}
                          + stopCommand);
    // The result is not checked; `start` reports success once the server is up, whatever the
    // watchdog did.
    m_watchdog->waitForStarted(10000);
    return true;
}

void PgCluster::stop()
{
    if (m_watchdog) {
        // Killing the watchdog first keeps its own stop and folder removal from running alongside
        // the stop below.
        m_watchdog->kill();
        m_watchdog->waitForFinished(10000);
        m_watchdog.reset();
    }
    if (!m_running)
        return;
    // Cleared before stopping, so a later call, such as the destructor's, returns early.
    m_running = false;
    run(QStringLiteral("pg_ctl"),
        {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-m"), QStringLiteral("immediate"),
         QStringLiteral("-w"), QStringLiteral("stop")},
        60000);
}

QString PgCluster::uri(const QString &database) const
{
    return QStringLiteral("postgresql:///%1?host=%2&user=%3").arg(database, socketDir(), superuser());
}

bool PgCluster::exec(const QString &database, const QString &sql)
{
    // A fresh connection name on every call, so calls never share or clash with another
    // QSqlDatabase connection.
    const QString name = QStringLiteral("pgcluster-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        // Kept inside this block so every handle to the connection is gone before
        // `removeDatabase`, which Qt requires.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        d.setHostName(socketDir());
        d.setUserName(superuser());
        d.setDatabaseName(database);
        if (d.open()) {
            QSqlQuery q(d);
            ok = q.exec(sql);
            if (!ok)
                m_error = q.lastError().text();
        } else {
            m_error = d.lastError().text();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString PgCluster::createDatabase(const QString &name)
{
    // Runs in the always-present "postgres" database; an empty string is returned on failure, with
    // the reason in `m_error`.
    if (!exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name)))
        return {};
    return uri(name);
}
