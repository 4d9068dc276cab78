// A tube's settings: read as the settings they are, written one
// transaction at a time, and copied row by row by the sync.
#include "tubesettingsstore.h"

#include "archive.h"
#include "recordcheck.h"

#include "download/survey.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>
#include <QVariant>

namespace {

using F = BlockHeader::Field;

// In keys that name a survey, the text after these prefixes is the survey's fingerprint in hex.
const QString excludePrefix = QStringLiteral("exclude:");
const QString correctPrefix = QStringLiteral("correct:");

QString nowText()
{
    // The fixed-width format makes text order match time order, which keepNewerSettings relies on
    // when it compares changed_utc as text.
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

void bindTube(QSqlQuery &q, const TubeKey &tube)
{
    q.addBindValue(tube.client);
    q.addBindValue(tube.site);
    q.addBindValue(tube.tube);
}

} // namespace

TubeKey TubeKey::of(const Survey &s)
{
    return {s.headerText(F::client), s.headerText(F::site), s.headerText(F::tubeNo)};
}

ArchiveResult<std::optional<qint64>> TubeSettingsStore::surveyWithFingerprint(const QString &hex)
{
    Archive &a = m_archive;
    // When the text yields no bytes, the answer is "no survey" and no query is run.
    const QByteArray fp = QByteArray::fromHex(hex.toLatin1());
    if (fp.isEmpty())
        return std::optional<qint64>();
    const auto row = a.oneRow(QStringLiteral("SELECT id FROM surveys WHERE fingerprint = ?"), {fp});
    if (!row)
        return row.error();
    // With no matching row, a setting that names a removed survey reads as unset.
    return *row ? std::optional<qint64>((**row)[0].toLongLong()) : std::nullopt;
}

ArchiveResult<TubeSettings> TubeSettingsStore::tubeSettings(const TubeKey &tube)
{
    Archive &a = m_archive;
    if (!a.ready())
        return a.lastError();
    // Rows with a null value are cleared settings and are skipped.
    QSqlQuery q = a.prepared(QStringLiteral(
        "SELECT key, value FROM tube_settings WHERE client = ? AND site = ? AND tube = ? AND value IS NOT NULL"));
    bindTube(q, tube);
    if (!a.run(q))
        return a.lastError();
    // All rows are read and the query finished before any fingerprint lookup runs its own query.
    QList<std::pair<QString, QString>> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    q.finish();
    TubeSettings s;
    for (const auto &[key, value] : rows) {
        // A survey that is gone leaves the setting unset; one that cannot
        // be looked for is the failure.
        if (key == QLatin1String(tubekey::baseline)) {
            const auto id = surveyWithFingerprint(value);
            if (!id)
                return id.error();
            s.baseline = *id;
        } else if (key.startsWith(excludePrefix)) {
            // An exclusion counts only when its value is "1"; any other stored value leaves the
            // survey in.
            if (value == QLatin1String("1")) {
                const auto id = surveyWithFingerprint(key.mid(excludePrefix.size()));
                if (!id)
                    return id.error();
                if (*id)
                    s.excluded.insert(**id);
            }
        } else if (key.startsWith(correctPrefix)) {
            // Terms that do not read count as none asked, as a value that does not read.
            QString why;
            const auto c = parseCorrection(value, &why);
            // A correction counts only when it parses and asks for terms or automatic correction.
            // Text that does not parse is ignored.
            if (c && (c->terms || c->automatic)) {
                const auto id = surveyWithFingerprint(key.mid(correctPrefix.size()));
                if (!id)
                    return id.error();
                if (*id)
                    s.corrections.insert(**id, *c);
            }
        } else {
            QString why;
            // The setting is applied to a copy, so a value that does not read leaves `s` as it
            // was, just as an unknown key does.
            TubeSettings tried = s;
            if (applyTubeSetting(tried, key, value, &why))
                s = tried;
        }
    }
    return s;
}

ArchiveResult<void> TubeSettingsStore::setTubeSettings(const TubeKey &tube, const QList<TubeWrite> &writes)
{
    Archive &a = m_archive;
    return a.inTransaction([&](QSqlQuery &q) -> ArchiveResult<void> {
        // One timestamp serves every write in the transaction, so all of them share a change time.
        const QString now = nowText();
        for (const TubeWrite &w : writes) {
            q.prepare(QStringLiteral("INSERT INTO tube_settings (client, site, tube, key, value, changed_utc)"
                                     " VALUES (?, ?, ?, ?, ?, ?)"
                                     " ON CONFLICT (client, site, tube, key)"
                                     " DO UPDATE SET value = excluded.value, changed_utc = excluded.changed_utc"));
            bindTube(q, tube);
            q.addBindValue(w.key);
            // A cleared setting is stored as NULL, not deleted. The row keeps a change time that
            // the sync can compare and carry across.
            q.addBindValue(w.value ? QVariant(*w.value) : QVariant(QMetaType(QMetaType::QString)));
            q.addBindValue(now);
            if (!a.run(q))
                return a.lastError();
        }
        return {};
    });
}

ArchiveResult<TubeSettingsStore::TubeWrite> TubeSettingsStore::baselineWrite(qint64 id, TubeKey *tube)
{
    Archive &a = m_archive;
    const auto row = a.oneRow(QStringLiteral("SELECT client, site, tube, fingerprint FROM surveys WHERE id = ?"), {id});
    if (!row)
        return row.error();
    // An id with no survey is reported as a failure that names the id.
    if (!*row)
        return a.failure(QStringLiteral("there is no survey %1").arg(id));
    const QVariantList &r = **row;
    *tube = {r[0].toString(), r[1].toString(), r[2].toString()};
    // The value is the survey's fingerprint in lower-case hex. exclusionWrite and correctionWrite
    // reuse it as the suffix of their keys.
    return TubeWrite{QLatin1String(tubekey::baseline), QString::fromLatin1(r[3].toByteArray().toHex())};
}

ArchiveResult<TubeSettingsStore::TubeWrite> TubeSettingsStore::exclusionWrite(qint64 id, bool excluded, TubeKey *tube)
{
    const auto b = baselineWrite(id, tube);
    if (!b)
        return b.error();
    // The key is "exclude:" followed by the fingerprint. The value "1" leaves the survey out, and
    // no value takes it in again.
    return TubeWrite{excludePrefix + *b->value,
                     excluded ? std::optional<QString>(QStringLiteral("1")) : std::nullopt};
}

ArchiveResult<TubeSettingsStore::TubeWrite> TubeSettingsStore::correctionWrite(qint64 id, const CorrectionRequest &terms,
                                                                              TubeKey *tube)
{
    const auto b = baselineWrite(id, tube);
    if (!b)
        return b.error();
    const QString text = correctionText(terms);
    // A request that gives empty text clears the survey's correction row.
    return TubeWrite{correctPrefix + *b->value, text.isEmpty() ? std::nullopt : std::optional<QString>(text)};
}

ArchiveResult<void> TubeSettingsStore::setBaseline(qint64 id)
{
    TubeKey tube;
    const auto write = baselineWrite(id, &tube);
    if (!write)
        return write.error();
    return setTubeSettings(tube, {*write});
}

ArchiveResult<QVariant> TubeSettingsStore::tubeValue(const TubeKey &tube, const QString &key)
{
    Archive &a = m_archive;
    const auto row = a.oneRow(
        QStringLiteral("SELECT value FROM tube_settings WHERE client = ? AND site = ? AND tube = ? AND key = ?"),
        {tube.client, tube.site, tube.tube, key});
    if (!row)
        return row.error();
    // A missing row and a cleared row both come back as a null QVariant.
    return *row ? (**row)[0] : QVariant();
}

ArchiveResult<std::optional<qint64>> TubeSettingsStore::baselineFor(const TubeKey &tube)
{
    const auto v = tubeValue(tube, QLatin1String(tubekey::baseline));
    if (!v)
        return v.error();
    if (v->isNull())
        return std::optional<qint64>();
    return surveyWithFingerprint(v->toString());
}

ArchiveResult<void> TubeSettingsStore::setProbeConstant(const TubeKey &tube, std::optional<double> k)
{
    // The shortest form is the fewest digits that read back to the same double, for example "0.1"
    // rather than a long expansion.
    return setTubeSettings(tube, {{QLatin1String(tubekey::k),
                                   k ? std::optional<QString>(QString::number(*k, 'g', QLocale::FloatingPointShortest))
                                     : std::nullopt}});
}

ArchiveResult<std::optional<double>> TubeSettingsStore::probeConstant(const TubeKey &tube)
{
    const auto v = tubeValue(tube, QLatin1String(tubekey::k));
    if (!v)
        return v.error();
    bool ok = false;
    const double k = v->toString().toDouble(&ok);
    // A stored value that does not parse as a number gives no K, not an error.
    return v->isNull() || !ok ? std::optional<double>() : std::optional<double>(k);
}

ArchiveResult<QList<TubeSettingRow>> TubeSettingsStore::allRows()
{
    Archive &a = m_archive;
    QList<TubeSettingRow> rows;
    QSqlQuery q(a.db());
    q.setForwardOnly(true);
    // Columns are read by position: the first three as the tube, then key, value and change time.
    if (!a.ready() || !a.run(q, QStringLiteral("SELECT %1 FROM tube_settings").arg(recordSettingColumns())))
        return a.lastError();
    while (q.next())
        rows.append({{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()},
                     q.value(3).toString(),
                     q.isNull(4) ? QVariant() : QVariant(q.value(4).toString()),
                     q.value(5).toString()});
    return rows;
}

ArchiveResult<void> TubeSettingsStore::keepNewerSettings(const QList<TubeSettingRow> &rows)
{
    Archive &a = m_archive;
    // With nothing to merge, no transaction is opened.
    if (rows.isEmpty())
        return {};
    return a.inTransaction([&](QSqlQuery &q) -> ArchiveResult<void> {
        // The statement is prepared once and bound by position for each row. A row updates only
        // when the stored time is earlier, or the times match and the incoming value is greater as
        // text (NULL counts as ""). For example, with "3" here and "5" incoming at the same
        // instant, "5" wins. The other side, holding "5", keeps it, so both end with "5".
        q.prepare(QStringLiteral(
            "INSERT INTO tube_settings (client, site, tube, key, value, changed_utc) VALUES (?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (client, site, tube, key) DO UPDATE SET value = excluded.value, changed_utc = excluded.changed_utc "
            "WHERE tube_settings.changed_utc < excluded.changed_utc OR (tube_settings.changed_utc = excluded.changed_utc "
            "AND coalesce(tube_settings.value, '') < coalesce(excluded.value, ''))"));
        for (const TubeSettingRow &r : rows) {
            q.bindValue(0, r.tube.client);
            q.bindValue(1, r.tube.site);
            q.bindValue(2, r.tube.tube);
            q.bindValue(3, r.key);
            q.bindValue(4, r.value.isNull() ? QVariant(QMetaType(QMetaType::QString)) : r.value);
            q.bindValue(5, r.changedUtc);
            if (!a.run(q))
                return a.lastError();
        }
        return {};
    });
}

ArchiveResult<void> TubeSettingsStore::setSettingTimes(const QList<TubeSettingRow> &rows)
{
    Archive &a = m_archive;
    if (rows.isEmpty())
        return {};
    return a.inTransaction([&](QSqlQuery &q) -> ArchiveResult<void> {
        // Only the change time is rewritten, and the value stays. A row with no matching key
        // changes nothing.
        q.prepare(QStringLiteral("UPDATE tube_settings SET changed_utc = ? WHERE client = ? AND site = ? AND tube = ? AND key = ?"));
        for (const TubeSettingRow &r : rows) {
            q.bindValue(0, r.changedUtc);
            q.bindValue(1, r.tube.client);
            q.bindValue(2, r.tube.site);
            q.bindValue(3, r.tube.tube);
            q.bindValue(4, r.key);
            if (!a.run(q))
                return a.lastError();
        }
        return {};
    });
}

