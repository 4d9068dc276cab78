#include "archiveschema.h"
#include "sqlsteps.h"
#include "transaction.h"

#include "mergecopies.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlDatabase>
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
    " id {ID},"
    " fingerprint {BLOB} NOT NULL UNIQUE,"   // what makes two surveys the same
    " block INTEGER NOT NULL,"             // 1..30; 0 when imported from files
    " client TEXT NOT NULL, site TEXT NOT NULL, tube TEXT NOT NULL,"
    " depth TEXT NOT NULL, step TEXT NOT NULL, guides TEXT NOT NULL,"
    " north TEXT NOT NULL, readout TEXT NOT NULL,"
    " survey_date TEXT NOT NULL, survey_time TEXT NOT NULL," // the ten fields as read, Latin-1
    " sort_key TEXT NOT NULL,"             // YYMMDDhhmmss from the header, for newest first
    " channel_lines {BLOB},"                 // zero, gain and point (line 0, A0..C0) when known
    " lines_expected INTEGER NOT NULL, lines_needed INTEGER NOT NULL, lines_read INTEGER NOT NULL,"
    " complete INTEGER NOT NULL,"
    " imported INTEGER NOT NULL,"
    " last_downloaded_utc TEXT,"
    " download_count INTEGER NOT NULL)",
    "CREATE INDEX surveys_newest ON surveys(sort_key DESC, id DESC)",
    // The header lines (offsets 00..90) as the unit gave them; a skipped one has no row.
    "CREATE TABLE header_lines ("
    " survey_id BIGINT NOT NULL REFERENCES surveys(id) ON DELETE CASCADE,"
    " field INTEGER NOT NULL,"
    " raw {BLOB} NOT NULL,"
    " PRIMARY KEY (survey_id, field)){NOROWID}",
    // Every line the depth asks for, deepest first; raw is NULL for a missing line.
    "CREATE TABLE reading_lines ("
    " survey_id BIGINT NOT NULL REFERENCES surveys(id) ON DELETE CASCADE,"
    " line INTEGER NOT NULL,"             // 0..239
    " depth {REAL} NOT NULL,"
    " raw {BLOB},"
    " missing_why TEXT,"
    " PRIMARY KEY (survey_id, line)){NOROWID}",
    // Each time the survey came in: when, from which port, where its files went.
    "CREATE TABLE downloads ("
    " id {ID},"
    " survey_id BIGINT NOT NULL REFERENCES surveys(id) ON DELETE CASCADE,"
    " utc TEXT, local TEXT,"              // ISO 8601; NULL when not known (imported)
    " port TEXT NOT NULL,"
    " files TEXT NOT NULL)",              // one path a line
    "CREATE INDEX downloads_survey ON downloads(survey_id)",
    "CREATE TABLE tubes ("
    " client TEXT NOT NULL, site TEXT NOT NULL, tube TEXT NOT NULL,"
    " baseline_id BIGINT REFERENCES surveys(id) ON DELETE SET NULL,"
    " probe_constant {REAL},"
    " PRIMARY KEY (client, site, tube))",
};

// Version 2: the settings of each tube, one row per setting, with the time
// it was set or cleared (what the team archive's sync compares). The tubes
// table stays, no longer used; its baseline and K move here.
const char *const version2[] = {
    "CREATE TABLE tube_settings ("
    " client TEXT NOT NULL, site TEXT NOT NULL, tube TEXT NOT NULL,"
    " key TEXT NOT NULL,"
    " value TEXT,"                        // NULL: the setting is cleared
    " changed_utc TEXT NOT NULL,"         // yyyy-MM-ddTHH:mm:ss.zzzZ
    " PRIMARY KEY (client, site, tube, key))",
};

bool runAll(QSqlQuery &q, const Dialect &dialect, const auto &statements)
{
    for (const char *s : statements)
        if (!runSql(q, dialect.ddl(s)))
            return false;
    return true;
}

// The baseline (as the fingerprint of its survey) and K of each tubes row
// become settings, bound as values so that both engines take them alike.
bool copyTubes(QSqlQuery &q)
{
    struct Row
    {
        QString client, site, tube;
        QVariant baseline, k;
    };
    QList<Row> rows;
    if (!runSql(q, QStringLiteral("SELECT t.client, t.site, t.tube, s.fingerprint, t.probe_constant FROM tubes t "
                                  "LEFT JOIN surveys s ON s.id = t.baseline_id")))
        return false;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3), q.value(4)});
    q.finish();
    const QString now = archiveTimeText(QDateTime::currentDateTimeUtc());
    q.prepare(QStringLiteral("INSERT INTO tube_settings (client, site, tube, key, value, changed_utc) "
                             "VALUES (?, ?, ?, ?, ?, ?)"));
    for (const Row &r : rows) {
        const std::pair<QString, QVariant> settings[] = {
            {QStringLiteral("baseline"),
             r.baseline.isNull() ? QVariant() : QVariant(QString::fromLatin1(r.baseline.toByteArray().toHex()))},
            {QStringLiteral("k"), r.k.isNull() ? QVariant() : QVariant(QString::number(r.k.toDouble(), 'g', QLocale::FloatingPointShortest))},
        };
        for (const auto &[key, value] : settings) {
            if (value.isNull())
                continue;
            q.bindValue(0, r.client);
            q.bindValue(1, r.site);
            q.bindValue(2, r.tube);
            q.bindValue(3, key);
            q.bindValue(4, value);
            q.bindValue(5, now);
            if (!runPrepared(q))
                return false;
        }
    }
    return true;
}

struct Step
{
    int to;
    std::function<bool(QSqlQuery &, const Dialect &)> run;
};

const QList<Step> &steps()
{
    static const QList<Step> list{
        {1, [](QSqlQuery &q, const Dialect &d) { return runAll(q, d, version1); }},
        {2, [](QSqlQuery &q, const Dialect &d) { return runAll(q, d, version2) && copyTubes(q); }},
        // Version 3: the fingerprint made of what the export files carry, so
        // that a survey and its own export files are one survey.
        {3, [](QSqlQuery &q, const Dialect &d) { return d.unboundStatements(q) && mergeCopies(q); }},
    };
    return list;
}

QString failure(const QSqlQuery &q)
{
    const QSqlError e = q.lastError();
    return (e.databaseText().isEmpty() ? e.text() : e.databaseText()).simplified();
}

QString newerText(int version)
{
    return QStringLiteral("made by a newer version of the program (archive version %1, this one "
                          "reads up to %2); it is left as it is")
        .arg(version)
        .arg(archiveVersion);
}

int pragma(QSqlQuery &q, const char *name, bool *ok)
{
    *ok = runToRow(q, QStringLiteral("PRAGMA %1").arg(QLatin1String(name)));
    return *ok ? q.value(0).toInt() : 0;
}

} // namespace

ArchiveLook archiveKind(QSqlDatabase &db)
{
    // One statement, so one snapshot: read one after another, the mark could
    // be read before another program's first commit and the tables after it,
    // and an archive being made would look like someone else's file.
    QSqlQuery q(db);
    const bool ok = runToRow(q, QStringLiteral("SELECT (SELECT application_id FROM pragma_application_id()),"
                                               " (SELECT user_version FROM pragma_user_version()),"
                                               " (SELECT count(*) FROM sqlite_master)"));
    const int appId = ok ? q.value(0).toInt() : 0;
    const int version = ok ? q.value(1).toInt() : 0;
    const int objects = ok ? q.value(2).toInt() : 0;
    if (!ok) {
        const QSqlError e = q.lastError();
        const int code = e.nativeErrorCode().toInt() & 0xFF;
        if (code == 5 || code == 6)
            return {ArchiveKind::Unreadable,
                    QStringLiteral("the archive is in use by another program (%1)").arg(failure(q))};
        if (code == 26)
            return {ArchiveKind::Unreadable, QStringLiteral("not a survey archive (%1)").arg(failure(q))};
        if (code == 11)
            return {ArchiveKind::Unreadable, QStringLiteral("the archive is damaged (%1)").arg(failure(q))};
        return {ArchiveKind::Unreadable, QStringLiteral("the archive cannot be read (%1)").arg(failure(q))};
    }
    if (appId == 0 && version == 0 && objects == 0)
        return {ArchiveKind::Empty, {}};
    if (appId != archiveApplicationId)
        return {ArchiveKind::Foreign, QStringLiteral("not a survey archive; it is left as it is")};
    if (version > archiveVersion)
        return {ArchiveKind::Newer, newerText(version)};
    return {version == archiveVersion ? ArchiveKind::Current : ArchiveKind::Older, {}};
}

ArchiveResult<void> migrateArchive(QSqlDatabase &db, const Dialect &dialect)
{
    for (const Step &step : steps()) {
        // Each step looks at the version again inside its own write
        // transaction, which waits for another program's lock like any
        // write: another program may be creating or upgrading it meanwhile.
        Transaction t(db, dialect);
        QSqlQuery q(db);
        if (!t.begin(q) || !dialect.lockForUpgrade(q, archiveApplicationId))
            return ArchiveError{QStringLiteral("the archive cannot be written (%1)").arg(failure(q))};
        int appId = 0;
        int version = 0;
        bool ok = dialect.readMark(q, &appId, &version);
        if (ok && version > archiveVersion && appId == archiveApplicationId)
            return ArchiveError{newerText(version)};
        if (ok && (version < 0 || (version > 0 && appId != archiveApplicationId)))
            return ArchiveError{QStringLiteral("not a survey archive; it is left as it is")};
        if (ok && version >= step.to) {
            t.commit(q);
            continue;
        }
        ok = ok && step.run(q, dialect) && dialect.writeMark(q, archiveApplicationId, step.to) && t.commit(q);
        if (!ok)
            return ArchiveError{
                QStringLiteral("the archive cannot be made version %1 (%2)").arg(step.to).arg(failure(q))};
    }
    return {};
}

QString archiveTimeText(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}
