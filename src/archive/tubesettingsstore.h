#pragma once

#include "archiveerror.h"
#include "survey/tubesettings.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class Archive;
struct Survey;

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

// One row of a tube's settings: a null value is a cleared setting.
struct TubeSettingRow
{
    TubeKey tube;
    QString key;
    QVariant value;
    QString changedUtc; // yyyy-MM-ddTHH:mm:ss.zzzZ
};

// The settings of the archive's tubes (table `tube_settings`, one row per
// tube and key, each with the time it was changed): the probe constant K,
// the levels, the baseline, and the surveys left out or corrected, these
// three named by survey fingerprint, so that a setting of a survey no longer
// in the archive does not count. A failed read is an error, never "not set".
class TubeSettingsStore
{
public:
    explicit TubeSettingsStore(Archive &archive) : m_archive(archive) {}

    // The survey that the survey view compares the others of its tube with.
    ArchiveResult<void> setBaseline(qint64 id);
    ArchiveResult<std::optional<qint64>> baselineFor(const TubeKey &tube);
    // The probe constant K of a tube; nothing clears it.
    ArchiveResult<void> setProbeConstant(const TubeKey &tube, std::optional<double> k);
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
    // value that does not read as a setting counts as not set.
    ArchiveResult<TubeSettings> tubeSettings(const TubeKey &tube);
    // Writes them all in one transaction, or none.
    ArchiveResult<void> setTubeSettings(const TubeKey &tube, const QList<TubeWrite> &writes);
    // The writes that make survey `id` the baseline, or leave it out of the
    // history (or take it in again); the survey's tube in `tube`. An error
    // when there is no such survey.
    ArchiveResult<TubeWrite> baselineWrite(qint64 id, TubeKey *tube);
    ArchiveResult<TubeWrite> exclusionWrite(qint64 id, bool excluded, TubeKey *tube);
    // The write that sets the terms corrected for survey `id` beside bias
    // ("correct:<fingerprint hex>"); no terms clears it.
    ArchiveResult<TubeWrite> correctionWrite(qint64 id, const CorrectionRequest &terms, TubeKey *tube);

    // What the team archive's sync works with.
    // Every row of every tube, cleared settings included.
    ArchiveResult<QList<TubeSettingRow>> allRows();
    // Each row replaces the archive's row of its tube and key only when that
    // is missing or was changed earlier (at the same moment: the greater
    // value wins, so that both sides agree).
    ArchiveResult<void> keepNewerSettings(const QList<TubeSettingRow> &rows);
    // Each row's change time set as given (a time in the future brought back).
    ArchiveResult<void> setSettingTimes(const QList<TubeSettingRow> &rows);

private:
    // One setting of a tube as stored: null when not set.
    ArchiveResult<QVariant> tubeValue(const TubeKey &tube, const QString &key);
    // The survey with this fingerprint (lower-case hex); none when gone.
    ArchiveResult<std::optional<qint64>> surveyWithFingerprint(const QString &hex);

    Archive &m_archive;
};
