// Opening the team archive on a PostgreSQL server.
#include "archive.h"
#include "sqlsteps.h"

#include "archiveschema.h"
#include "serveraddress.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

namespace {

// libpq takes "key=value" pairs; Qt joins them with blanks. A value that
// would need quoting is refused rather than passed on.
bool plainValue(const QString &v)
{
    for (QChar c : v)
        if (c.isSpace() || c == u';' || c == u'\'' || c == u'\\' || c == u'=')
            return false;
    return !v.isEmpty();
}

// A NUL (%00) would end the connection string libpq reads there, dropping
// whatever follows (connect_timeout among it); other control characters
// have no place in an address either.
bool hasControl(const QString &v)
{
    for (QChar c : v)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

} // namespace

QStringList serverLimits()
{
    return {QStringLiteral("lock_timeout = '%1s'").arg(serverLockSeconds()),
            QStringLiteral("statement_timeout = '%1s'").arg(serverStatementSeconds),
            QStringLiteral("idle_in_transaction_session_timeout = '%1s'").arg(serverStatementSeconds)};
}

QString Archive::addressShown(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return QStringLiteral("postgresql://…");
    QUrl safe = url;
    safe.setPassword({});
    QUrlQuery safeQuery(safe);
    safeQuery.removeAllQueryItems(QStringLiteral("password"));
    safe.setQuery(safeQuery);
    return safe.toString(QUrl::RemovePassword);
}

bool Archive::openServer(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // Shown in every message: the address without any password.
    m_path = addressShown(address);
    m_addressRefused = true; // until the address has been read

    if (!url.isValid() || url.path().size() < 2) {
        m_path = maskedAddress(address.trimmed());
        return fail(QStringLiteral("not a server address; write postgresql://[USER@][HOST][:PORT]/DATABASE"));
    }
    const QUrlQuery query(url);
    if (!url.password().isEmpty() || query.hasQueryItem(QStringLiteral("password"))
        || addressCarriesPassword(address.trimmed())) {
        // The address as typed, its password as "***".
        m_path = maskedAddress(address.trimmed());
        return fail(QStringLiteral("the address carries a password, which is never taken there; put it in "
                                   "~/.pgpass or in PGPASSWORD"));
    }

    bool control = hasControl(url.path(QUrl::FullyDecoded)) || hasControl(url.host(QUrl::FullyDecoded))
        || hasControl(url.userName(QUrl::FullyDecoded));
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
        control = control || hasControl(key) || hasControl(value);
    if (control)
        return fail(QStringLiteral("the address holds a control character (such as %00), which is never taken"));

    m_database = url.path().mid(1);
    QString host = url.host();
    int port = url.port(-1);
    QString user = url.userName();
    QStringList options;
    bool timeoutGiven = false;
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == u"host") {
            host = value;
            continue;
        }
        if (key == u"port") {
            port = value.toInt();
            continue;
        }
        if (key == u"user" || key == u"dbname") {
            (key == u"user" ? user : m_database) = value;
            continue;
        }
        if (!plainValue(key) || !plainValue(value))
            return fail(QStringLiteral("the address's parameter \"%1\" is not taken; write it in the address "
                                       "itself, without blanks or quotes")
                            .arg(key));
        timeoutGiven = timeoutGiven || key == u"connect_timeout";
        options << key + u'=' + value;
    }
    // A server that does not answer is given up after 10 s: at the
    // connection, and (over TCP) when it stops answering later on.
    if (!timeoutGiven)
        options << QStringLiteral("connect_timeout=10");
    const QStringList given = [&] {
        QStringList keys;
        for (const QString &o : options)
            keys << o.section(u'=', 0, 0);
        return keys;
    }();
    for (const char *o : {"tcp_user_timeout=10000", "keepalives_idle=10", "keepalives_interval=3", "keepalives_count=3"}) {
        const QString option = QLatin1String(o);
        if (!given.contains(option.section(u'=', 0, 0)))
            options << option;
    }
    m_server = (host.isEmpty() ? QStringLiteral("localhost") : host)
        + (port > 0 ? u':' + QString::number(port) : QString());
    if (m_database.contains(u'/') || !plainValue(m_database))
        return fail(QStringLiteral("\"%1\" is not a database name").arg(m_database));

    m_addressRefused = false;
    if (!QSqlDatabase::isDriverAvailable(m_dialect.driver()))
        return fail(QStringLiteral("Qt's PostgreSQL driver (QPSQL) is not installed; on Debian it is the "
                                   "package libqt6sql6-psql"));
    QSqlDatabase d = QSqlDatabase::addDatabase(m_dialect.driver(), m_connection);
    d.setDatabaseName(m_database);
    if (!host.isEmpty())
        d.setHostName(host);
    if (port > 0)
        d.setPort(port);
    if (!user.isEmpty())
        d.setUserName(user);
    d.setConnectOptions(options.join(u';'));
    if (!d.open())
        return failWith(d.lastError());

    QSqlQuery q(d);
    // Every wait on the server is bounded: a lock another program holds
    // (a laptop stopped halfway through its sync), a statement the server
    // does not finish, and a transaction left open by a program that stopped
    // answering, which the server then ends, so that its locks go.
    for (const QString &limit : serverLimits()) {
        if (!runSql(q, QStringLiteral("SET ") + limit)) {
            failWith(q.lastError());
            close();
            return false;
        }
    }
    // Times shown as this computer's local time, as the file shows them.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty() && plainValue(QString::fromLatin1(zone)))
        q.exec(QStringLiteral("SET TIME ZONE '%1'").arg(QString::fromLatin1(zone)));
    q.finish();
    if (const ArchiveResult<void> made = migrateArchive(d, m_dialect); !made) {
        QString why = made.error().sentence;
        if (why.contains(QLatin1String("permission denied"), Qt::CaseInsensitive))
            why = archiveReason(QSqlError(QString(), why, QSqlError::StatementError, QStringLiteral("42501")),
                                m_dialect.engine, m_server, m_database);
        fail(why);
        close();
        return false;
    }
    m_open = true;
    return true;
}
