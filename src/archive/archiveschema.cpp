#include "archiveschema.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace {

// Version 1: the surveys with their raw header and reading lines, every
// download of each, and the per-tube baseline and probe constant.
const char *const version1[] = {
    "CREATE TABLE surveys ("
    " id INTEGER PRIMARY KEY,"
    " fingerprint BLOB NOT NULL UNIQUE,"   // what makes two surveys the same
    " block INTEGER NOT NULL,"             // 1..30; 0 when imported from files
    " client TEXT NOT NULL, site TEXT NOT NULL, tube TEXT NOT NULL,"
    " depth TEXT NOT NULL, step TEXT NOT NULL, guides TEXT NOT NULL,"
    " north TEXT NOT NULL, readout TEXT NOT NULL,"
    " survey_date TEXT NOT NULL, survey_time TEXT NOT NULL," // the ten fields as read, Latin-1
    " sort_key TEXT NOT NULL,"             // YYMMDDhhmmss from the header, for newest first
    " channel_lines BLOB,"                 // zero, gain and point (line 0, A0..C0) when known
    " lines_expected INTEGER NOT NULL, lines_needed INTEGER NOT NULL, lines_read INTEGER NOT NULL,"
    " complete INTEGER NOT NULL,"
    " imported INTEGER NOT NULL,"
    " last_downloaded_utc TEXT,"
    " download_count INTEGER NOT NULL)",
    "CREATE INDEX surveys_newest ON surveys(sort_key DESC, id DESC)",
    // The header lines (offsets 00..90) as the unit gave them; a skipped one has no row.
    "CREATE TABLE header_lines ("
    " survey_id INTEGER NOT NULL REFERENCES surveys(id) ON DELETE CASCADE,"
    " field INTEGER NOT NULL,"
    " raw BLOB NOT NULL,"
    " PRIMARY KEY (survey_id, field)) WITHOUT ROWID",
    // Every line the depth asks for, deepest first; raw is NULL for a missing line.
    "CREATE TABLE reading_lines ("
    " survey_id INTEGER NOT NULL REFERENCES surveys(id) ON DELETE CASCADE,"
    " line INTEGER NOT NULL,"             // 0..239
    " depth REAL NOT NULL,"
    " raw BLOB,"
    " missing_why TEXT,"
    " PRIMARY KEY (survey_id, line)) WITHOUT ROWID",
    // Each time the survey came in: when, from which port, where its files went.
    "CREATE TABLE downloads ("
    " id INTEGER PRIMARY KEY,"
    " survey_id INTEGER NOT NULL REFERENCES surveys(id) ON DELETE CASCADE,"
    " utc TEXT, local TEXT,"              // ISO 8601; NULL when not known (imported)
    " port TEXT NOT NULL,"
    " files TEXT NOT NULL)",              // one path a line
    "CREATE INDEX downloads_survey ON downloads(survey_id)",
    "CREATE TABLE tubes ("
    " client TEXT NOT NULL, site TEXT NOT NULL, tube TEXT NOT NULL,"
    " baseline_id INTEGER REFERENCES surveys(id) ON DELETE SET NULL,"
    " probe_constant REAL,"
    " PRIMARY KEY (client, site, tube))",
};

// Version 2: the tube settings, one row per tube and key (the command line's
// key names: baseline, k, reduction, fixed-end, azimuth, stable, alert,
// alarm, rate-alert, rate-alarm, exclude:<fingerprint>); a missing row and a
// NULL value both mean "not set". The tubes table stays but is no longer used.
const char *const version2[] = {
    "CREATE TABLE tube_settings ("
    " client TEXT NOT NULL, site TEXT NOT NULL, tube TEXT NOT NULL,"
    " key TEXT NOT NULL,"
    " value TEXT,"                        // NULL: the setting is cleared
    " changed_utc TEXT NOT NULL,"         // when it was last set or cleared, "yyyy-MM-ddTHH:mm:ss.zzzZ"
    " PRIMARY KEY (client, site, tube, key))",
};

struct Step
{
    int to;
    std::function<bool(QSqlQuery &)> run;
};

bool runAll(QSqlQuery &q, const auto &statements)
{
    for (const char *s : statements)
        if (!q.exec(QString::fromLatin1(s)))
            return false;
    return true;
}

// The tube settings table, then each tube's baseline (as the survey's
// fingerprint in lower-case hex, so it names the same survey in any archive)
// and probe constant copied into it. Values are read and bound here rather
// than converted in SQL, so the step reads the same on any engine.
bool toVersion2(QSqlQuery &q)
{
    if (!runAll(q, version2))
        return false;
    if (!q.exec(QStringLiteral("SELECT t.client, t.site, t.tube, s.fingerprint, t.probe_constant"
                               " FROM tubes t LEFT JOIN surveys s ON s.id = t.baseline_id")))
        return false;
    struct Row
    {
        QVariant client, site, tube;
        QString key, value;
    };
    QList<Row> rows;
    while (q.next()) {
        const QVariant client = q.value(0), site = q.value(1), tube = q.value(2);
        if (!q.isNull(3))
            rows << Row{client, site, tube, QStringLiteral("baseline"),
                        QString::fromLatin1(q.value(3).toByteArray().toHex())};
        if (!q.isNull(4))
            rows << Row{client, site, tube, QStringLiteral("k"),
                        QString::number(q.value(4).toDouble(), 'g', QLocale::FloatingPointShortest)};
    }
    q.finish();
    const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    for (const Row &r : rows) {
        q.prepare(QStringLiteral("INSERT INTO tube_settings (client, site, tube, key, value, changed_utc)"
                                 " VALUES (?, ?, ?, ?, ?, ?)"));
        q.addBindValue(r.client);
        q.addBindValue(r.site);
        q.addBindValue(r.tube);
        q.addBindValue(r.key);
        q.addBindValue(r.value);
        q.addBindValue(now);
        if (!q.exec())
            return false;
    }
    return true;
}

const QList<Step> &steps()
{
    static const QList<Step> list{
        {1, [](QSqlQuery &q) { return runAll(q, version1); }},
        {2, toVersion2},
    };
    return list;
}

QString failure(const QSqlQuery &q)
{
    const QSqlError e = q.lastError();
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

int pragma(QSqlQuery &q, const char *name, bool *ok)
{
    *ok = q.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))) && q.next();
    return *ok ? q.value(0).toInt() : 0;
}

} // namespace

ArchiveKind archiveKind(QSqlDatabase &db, QString *why)
{
    QSqlQuery q(db);
    bool ok = false;
    const int appId = pragma(q, "application_id", &ok);
    const int version = ok ? pragma(q, "user_version", &ok) : 0;
    int objects = 0;
    if (ok) {
        ok = q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && q.next();
        objects = ok ? q.value(0).toInt() : 0;
    }
    if (!ok) {
        const QSqlError e = q.lastError();
        const int code = e.nativeErrorCode().toInt() & 0xFF;
        if (code == 5 || code == 6)
            *why = QStringLiteral("the archive is in use by another program (%1)").arg(failure(q));
        else if (code == 26)
            *why = QStringLiteral("not a survey archive (%1)").arg(failure(q));
        else
            *why = QStringLiteral("the archive cannot be read (%1)").arg(failure(q));
        return ArchiveKind::Unreadable;
    }
    if (appId == 0 && version == 0 && objects == 0)
        return ArchiveKind::Empty;
    if (appId != archiveApplicationId) {
        *why = QStringLiteral("not a survey archive; it is left as it is");
        return ArchiveKind::Foreign;
    }
    if (version > archiveVersion) {
        *why = QStringLiteral("made by a newer version of the program (archive version %1, this one "
                              "reads up to %2); it is left as it is")
                   .arg(version)
                   .arg(archiveVersion);
        return ArchiveKind::Newer;
    }
    return version == archiveVersion ? ArchiveKind::Current : ArchiveKind::Older;
}

bool migrateArchive(QSqlDatabase &db, QString *why)
{
    QSqlQuery q(db);
    for (const Step &step : steps()) {
        // Each step looks at the version again inside its own write
        // transaction: another program may have upgraded the file meanwhile.
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            *why = QStringLiteral("the archive cannot be written (%1)").arg(failure(q));
            return false;
        }
        bool ok = false;
        const int appId = pragma(q, "application_id", &ok);
        const int version = ok ? pragma(q, "user_version", &ok) : 0;
        if (ok && version >= step.to) {
            q.exec(QStringLiteral("COMMIT"));
            continue;
        }
        if (ok && version > 0 && appId != archiveApplicationId) {
            q.exec(QStringLiteral("ROLLBACK"));
            *why = QStringLiteral("not a survey archive; it is left as it is");
            return false;
        }
        ok = ok && step.run(q)
            && q.exec(QStringLiteral("PRAGMA application_id=%1").arg(archiveApplicationId))
            && q.exec(QStringLiteral("PRAGMA user_version=%1").arg(step.to));
        if (ok)
            ok = q.exec(QStringLiteral("COMMIT"));
        if (!ok) {
            *why = QStringLiteral("the archive cannot be made version %1 (%2)").arg(step.to).arg(failure(q));
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    return true;
}
