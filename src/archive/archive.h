#pragma once

#include "archiveerror.h"
#include "dialect.h"
#include "surveyrecord.h"
#include "download/survey.h"
#include "survey/compare.h"
#include "survey/tube.h"
#include "survey/tubecheck.h"

#include <QDateTime>
#include <QList>
#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

enum class ArchiveKind;
class QSqlDatabase;
class QSqlError;
class QSqlQuery;
struct ArchiveLook;
class Transaction;

// A tube as the unit names it: client, site and tube number exactly as read
// (trailing blanks kept).
struct TubeKey
{
    QString client;
    QString site;
    QString tube;

    static TubeKey of(const Survey &s);
    bool operator==(const TubeKey &) const = default;
};

// One survey of the archive as the lists show it.
struct ArchiveEntry
{
    qint64 id = 0;
    int block = 0;
    QString client, site, tube, readout, depth, step, guides, north, date, time;
    QDateTime lastDownloadedUtc;
    int downloads = 0;
    int linesRead = 0;
    int linesExpected = 0;
    bool complete = false;
    bool imported = false;
    bool baseline = false;   // the baseline of its tube
    QString downloadedLocal; // "yyyy-MM-dd hh:mm:ss", this computer's time; empty when never
};

// One row of a tube's settings: a null value is a cleared setting.
struct TubeSettingRow
{
    TubeKey tube;
    QString key;
    QVariant value;
    QString changedUtc; // yyyy-MM-ddTHH:mm:ss.zzzZ
};

// The survey archive: every survey the program has come to know, in one
// SQLite file that the window and the command line can share (WAL journal,
// busy timeout). Each Archive is its own connection.
//
// Nothing is written to a file that is not an archive or that a newer version
// of the program made: open() checks before it writes. Every failure leaves a
// message naming the file in error().
class Archive
{
public:
    Archive();
    ~Archive();
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    // "surveys.sqlite" in the per-user application data folder.
    static QString defaultPath();
    // How long a write waits for another program's lock before giving up
    // (set before open()).
    void setBusyTimeout(int ms) { m_busyTimeoutMs = ms; }

    // Opens the archive at `path`, creating it (and its folder) when missing;
    // or, for a "postgresql://" address, the team archive on that server
    // (its tables created on first use). A password in the address is
    // refused: it comes from ~/.pgpass or PGPASSWORD.
    bool open(const QString &path);
    // Whether `location` names a server rather than a file.
    static bool isServerAddress(const QString &location);
    // A server address as messages show it: without any password.
    static QString addressShown(const QString &address);
    const Dialect &dialect() const { return m_dialect; }
    // The last open() failed on the server address itself (a password in
    // it, not an address, a parameter not taken), before any connection.
    bool addressRefused() const { return m_addressRefused; }
    void close();
    bool isOpen() const { return m_open; }
    // The file cannot be written: the archive can be read, not changed.
    bool readOnly() const { return m_readOnly; }
    // The file, or the server's address without any password.
    QString path() const { return m_path; }
    // What went wrong last: "<file>: <reason>".
    QString error() const { return m_error; }
    ArchiveError lastError() const { return {m_error}; }
    QString connectionName() const { return m_connection; }

    struct Stored
    {
        qint64 id = 0;
        bool alreadyKept = false; // the same survey was there: only the download was added
    };
    // Keeps the survey in one transaction; a survey already kept (same header
    // and readings) gets the new download recorded instead.
    std::optional<Stored> store(const Survey &survey);
    std::optional<Survey> load(qint64 id);
    bool remove(qint64 id);
    // The surveys whose client, site or tube contains `filter`, newest first
    // (the Surveys window's list: its columns listColumns(), each survey's
    // cells surveyListCells()).
    ArchiveResult<QList<ArchiveEntry>> list(const QString &filter = {}, int limit = -1);
    std::optional<ArchiveEntry> entry(qint64 id);
    int count();

    // The survey that the survey view compares the others of its tube with.
    // Kept with the tube's settings as the survey's fingerprint, so it is
    // not set when that survey is no longer in the archive. A failed read
    // is an error, never "not set".
    bool setBaseline(qint64 id);
    ArchiveResult<std::optional<qint64>> baselineFor(const TubeKey &tube);
    // The probe constant K of a tube; nothing clears it. A failed read is an
    // error, never "not set".
    bool setProbeConstant(const TubeKey &tube, std::optional<double> k);
    ArchiveResult<std::optional<double>> probeConstant(const TubeKey &tube);

    // One tube setting to write: `key` as the settings table names it
    // ("k", "alert", "baseline", "exclude:<fingerprint hex>", "correct:<fingerprint hex>"), the value as
    // stored; no value clears it.
    struct TubeWrite
    {
        QString key;
        std::optional<QString> value;
    };
    // The tube's settings (baseline and exclusions as survey ids); a stored
    // value that does not read as a setting counts as not set. Nothing on a
    // failure (a failed read included: it never counts as "not set").
    std::optional<TubeSettings> tubeSettings(const TubeKey &tube);
    // Writes them all in one transaction, or none.
    bool setTubeSettings(const TubeKey &tube, const QList<TubeWrite> &writes);
    // The writes that make survey `id` the baseline, or leave it out of the
    // history (or take it in again); the survey's tube in `tube`. Nothing
    // when there is no such survey.
    std::optional<TubeWrite> baselineWrite(qint64 id, TubeKey *tube);
    std::optional<TubeWrite> exclusionWrite(qint64 id, bool excluded, TubeKey *tube);
    // The write that sets the terms corrected for survey `id` beside bias
    // ("correct:<fingerprint hex>"); no terms clears it.
    std::optional<TubeWrite> correctionWrite(qint64 id, const CorrectionRequest &terms, TubeKey *tube);
    // Every survey of the tube with its first download, for its history.
    std::optional<QList<TubeSurvey>> tubeSurveys(const TubeKey &tube);
    // The same without their reading lines; `addTubeLines` reads them in
    // for the surveys given.
    std::optional<QList<TubeSurvey>> tubeSurveyRows(const TubeKey &tube);
    bool addTubeLines(const TubeKey &tube, QList<TubeSurvey> &surveys);
    // The tube's surveys and settings worked out; nothing on a failure.
    std::optional<TubeHistory> tubeHistory(const TubeKey &tube);
    // The same for just the surveys the newest result needs (its newest()
    // is the whole history's): what a list of every tube reads.
    std::optional<TubeHistory> tubeNewestHistory(const TubeKey &tube);

    // The captions of the list's columns: id, client, site, tube, readout,
    // survey date, survey time, downloaded, depth, step, guides, lines, flags.
    static QStringList listColumns();

    // What the team archive's sync works with (archiverecords.cpp).
    // Every survey's fingerprint and id.
    std::optional<QHash<QByteArray, qint64>> fingerprints();
    std::optional<SurveyRecord> record(qint64 id);
    // Keeps the records in one transaction; a fingerprint already kept (by
    // anybody, even meanwhile) is skipped. How many were new.
    std::optional<int> addRecords(const QList<SurveyRecord> &records);
    // Per fingerprint, what tells whether two archives know the same
    // downloads of a survey: their count and the latest time.
    std::optional<QHash<QByteArray, QString>> downloadMarks();
    std::optional<QList<DownloadRow>> downloadsOf(qint64 id);
    // Adds the downloads to survey `id` and counts them again, in one transaction.
    bool addDownloads(qint64 id, const QList<DownloadRow> &downloads);
    std::optional<QList<TubeSettingRow>> tubeSettings();
    // Each row replaces the archive's row of its tube and key only when that
    // is missing or was changed earlier (at the same moment: the greater
    // value wins, so that both sides agree).
    bool keepNewerSettings(const QList<TubeSettingRow> &rows);
    // Each row's change time set as given (a time in the future brought back).
    bool setSettingTimes(const QList<TubeSettingRow> &rows);
    // The time now by this archive's clock: the server's for the team
    // archive, this computer's for a file. A server that cannot be asked
    // is an error, never this computer's time.
    ArchiveResult<QDateTime> clock();
    // The sync marks: SyncMarks (syncmarks.h).

private:
    friend class SyncMarks;
    // Each failure is reported once, as "<file>: <reason>" in error(); all
    // of these return false.
    bool fail(const QString &reason);
    bool failQuery(const QSqlQuery &q);
    bool failWith(const QSqlError &e);
    // The archive is open, or that is the failure.
    bool ready();
    // Runs the prepared `q` (or `sql` on it); false with its failure reported.
    bool run(QSqlQuery &q);
    bool run(QSqlQuery &q, const QString &sql);
    // Inserts `rows` (each its `columns`' values in order) into `table` for
    // survey `surveyId`, many rows a statement; false with the failure reported.
    bool insertRows(QSqlQuery &q, const QString &table, qint64 surveyId, const QStringList &columns,
                    const QList<QVariantList> &rows);
    // `sql` prepared on this connection with `binds` bound in order.
    QSqlQuery prepared(const QString &sql, const QVariantList &binds = {}) const;
    // The one row `sql` yields with `binds` (its columns in order), or none;
    // a failed query is the error, never "no row".
    ArchiveResult<std::optional<QVariantList>> oneRow(const QString &sql, const QVariantList &binds = {});
    // A write transaction begun on this archive (open and writable), or
    // the failure reported; committed, or the failure reported and what was
    // done rolled back.
    bool begin(Transaction &t);
    bool commit(Transaction &t);

    // One setting of a tube as stored: null when not set.
    ArchiveResult<QVariant> tubeValue(const TubeKey &tube, const QString &key);
    // The survey with this fingerprint (lower-case hex); none when gone.
    ArchiveResult<std::optional<qint64>> surveyWithFingerprint(const QString &hex);
    bool check(const QString &path, bool *isNew, bool *sizeInDoubt);
    bool openFile();
    ArchiveLook lookAtFile(QSqlDatabase &d, bool quiet, bool sizeInDoubt, const QString &timeout);
    bool openServer(const QString &address);
    bool setWal();
    QSqlDatabase db() const;

    QString m_connection;
    Dialect m_dialect;
    QString m_path;
    QString m_server;   // host (or socket folder) and port, for messages
    QString m_database; // database name on the server
    QString m_error;
    bool m_open = false;
    bool m_readOnly = false;
    bool m_addressRefused = false;
    int m_busyTimeoutMs = 3000;
};

// What the line after a download adds about survey `id`'s tube: "tube T12:
// ALERT: 11.2 mm at 12.5 m (alert level 10.0 mm)", when the tube has a
// baseline set and a level; empty otherwise (or when it cannot be worked out).
QString tubeVerdict(Archive &archive, qint64 id);
// The check of archived survey `survey` (id `id`) in its tube when the tube
// reads both ways (pairs): checksum shift against the tube's baseline,
// reading errors, spikes that are deformation; nothing otherwise.
std::optional<TubeCheck> tubeCheckOf(Archive &archive, qint64 id, const Survey &survey);
// Puts the tube's own numbers for archived survey `id` beside `comparison`
// when `baseId` is the baseline its tube's history takes (see
// withTubeHistory()); nothing otherwise.
void withTubeOf(Archive &archive, Comparison &comparison, qint64 id, const Survey &survey, qint64 baseId);
