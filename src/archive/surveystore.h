#pragma once

#include "archiveerror.h"
#include "surveyrecord.h"
#include "download/survey.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Archive;
class QSqlQuery;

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

// The surveys of an archive: each kept with its header lines, reading lines
// and downloads; listed, loaded and deleted; and, for the team archive's
// sync, read and kept as whole records (surveyrecords.cpp).
class SurveyStore
{
public:
    explicit SurveyStore(Archive &archive) : m_archive(archive) {}

    struct Stored
    {
        qint64 id = 0;
        bool alreadyKept = false; // the same survey was there: only the download was added
    };
    // Keeps the survey in one transaction; a survey already kept (same header
    // and readings) gets the new download recorded instead.
    ArchiveResult<Stored> store(const Survey &survey);
    ArchiveResult<Survey> load(qint64 id);
    ArchiveResult<void> remove(qint64 id);
    // The surveys whose client, site or tube contains `filter`, newest first
    // (the Surveys window's list: its columns listColumns(), each survey's
    // cells surveyListCells()).
    ArchiveResult<QList<ArchiveEntry>> list(const QString &filter = {}, int limit = -1);
    ArchiveResult<ArchiveEntry> entry(qint64 id);
    ArchiveResult<int> count();

    // The captions of the list's columns: id, client, site, tube, readout,
    // survey date, survey time, downloaded, depth, step, guides, lines, flags.
    static QStringList listColumns();

    // What the team archive's sync works with.
    // Every survey's fingerprint and id.
    ArchiveResult<QHash<QByteArray, qint64>> fingerprints();
    ArchiveResult<SurveyRecord> record(qint64 id);
    // Keeps the records in one transaction; a fingerprint already kept (by
    // anybody, even meanwhile) is skipped. How many were new.
    ArchiveResult<int> addRecords(const QList<SurveyRecord> &records);
    // Per fingerprint, what tells whether two archives know the same
    // downloads of a survey: their count and the latest time.
    ArchiveResult<QHash<QByteArray, QString>> downloadMarks();
    ArchiveResult<QList<DownloadRow>> downloadsOf(qint64 id);
    // Adds the downloads to survey `id` and counts them again, in one transaction.
    ArchiveResult<void> addDownloads(qint64 id, const QList<DownloadRow> &downloads);

private:
    // Inserts `rows` (each its `columns`' values in order) into `table` for
    // survey `surveyId`, many rows a statement; false with the failure reported.
    bool insertRows(QSqlQuery &q, const QString &table, qint64 surveyId, const QStringList &columns,
                    const QList<QVariantList> &rows);

    Archive &m_archive;
};
