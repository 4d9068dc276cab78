// Version 3: every fingerprint worked out again from what the export files
// carry, and the copies that now share one merged into one survey.
#include "mergecopies.h"
#include "sqlsteps.h"

#include "fingerprint.h"

#include <QHash>
#include <QMap>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

struct Kept
{
    qint64 id = 0;
    bool imported = false;
    QByteArray oldPrint;
    QByteArray newPrint;
};

// The surveys with their fingerprints old and new, oldest first: the lines
// are read in one pass in survey order, never a whole archive at once.
bool newPrints(QSqlQuery &q, QList<Kept> *surveys)
{
    QMap<qint64, qsizetype> at;
    q.setForwardOnly(true);
    if (!runSql(q, QStringLiteral("SELECT id, fingerprint, imported, client, site, tube, depth, step, guides, north, "
                                  "readout, survey_date, survey_time, lines_expected, lines_needed FROM surveys ORDER BY id")))
        return false;
    QList<Survey> made;
    while (q.next()) {
        Kept k{q.value(0).toLongLong(), q.value(2).toInt() != 0, q.value(1).toByteArray(), {}};
        Survey s;
        for (int f = 0; f < BlockHeader::headerFields; ++f)
            s.header.fields[size_t(f)] = q.value(3 + f).toString().toLatin1();
        s.linesExpected = q.value(13).toInt();
        s.linesNeeded = q.value(14).toInt();
        at.insert(k.id, surveys->size());
        *surveys << k;
        made << s;
    }
    if (!runSql(q, QStringLiteral("SELECT survey_id, line, depth, raw FROM reading_lines ORDER BY survey_id, line")))
        return false;
    while (q.next()) {
        const auto where = at.constFind(q.value(0).toLongLong());
        if (where == at.constEnd())
            continue;
        SurveyLine l;
        l.index = q.value(1).toInt();
        l.depth = q.value(2).toDouble();
        if (!q.isNull(3))
            l.raw = q.value(3).toByteArray();
        made[*where].lines << l;
    }
    q.finish();
    for (qsizetype i = 0; i < surveys->size(); ++i)
        (*surveys)[i].newPrint = surveyFingerprint(made[i]);
    return true;
}

bool run(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return runPrepared(q);
}

QString hex(const QByteArray &print)
{
    return QString::fromLatin1(print.toHex());
}

// Baselines and exclusions name surveys by fingerprint: each takes the new
// one, a dropped copy's that of the survey kept. Two exclusions that become
// one keep the later change (at the same moment, the greater value, as the
// sync decides).
bool renameSettings(QSqlQuery &q, const QHash<QString, QString> &renamed)
{
    struct Row
    {
        QString client, site, tube, key;
        QVariant value;
        QString changed;
    };
    QList<Row> rows;
    if (!runSql(q, QStringLiteral("SELECT client, site, tube, key, value, changed_utc FROM tube_settings "
                                  "WHERE key = 'baseline' OR key LIKE 'exclude:%'")))
        return false;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4), q.value(5).toString()});
    q.finish();
    const QString exclude = QStringLiteral("exclude:");
    QMap<QStringList, Row> after;
    QList<Row> gone;
    for (const Row &r : rows) {
        Row n = r;
        if (r.key == u"baseline") {
            if (r.value.isNull() || !renamed.contains(r.value.toString()))
                continue;
            n.value = renamed.value(r.value.toString());
        } else {
            const QString print = r.key.mid(exclude.size());
            if (!renamed.contains(print))
                continue;
            n.key = exclude + renamed.value(print);
        }
        gone << r;
        const QStringList where{n.client, n.site, n.tube, n.key};
        const auto other = after.constFind(where);
        if (other == after.constEnd() || other->changed < n.changed
            || (other->changed == n.changed && other->value.toString() < n.value.toString()))
            after.insert(where, n);
    }
    for (const Row &r : gone)
        if (!run(q, QStringLiteral("DELETE FROM tube_settings WHERE client = ? AND site = ? AND tube = ? AND key = ?"),
                 {r.client, r.site, r.tube, r.key}))
            return false;
    for (const Row &r : std::as_const(after)) {
        // A row of the new name that was not renamed (a survey kept under
        // its old fingerprint) is compared too.
        if (!run(q, QStringLiteral("SELECT value, changed_utc FROM tube_settings WHERE client = ? AND site = ? AND tube = ? AND key = ?"),
                 {r.client, r.site, r.tube, r.key}))
            return false;
        if (q.next()) {
            const QString changed = q.value(1).toString();
            const QString value = q.value(0).toString();
            q.finish();
            if (changed > r.changed || (changed == r.changed && value >= r.value.toString()))
                continue;
            if (!run(q, QStringLiteral("DELETE FROM tube_settings WHERE client = ? AND site = ? AND tube = ? AND key = ?"),
                     {r.client, r.site, r.tube, r.key}))
                return false;
        }
        q.finish();
        if (!run(q, QStringLiteral("INSERT INTO tube_settings (client, site, tube, key, value, changed_utc) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                 {r.client, r.site, r.tube, r.key,
                  r.value.isNull() ? QVariant(QMetaType(QMetaType::QString)) : r.value, r.changed}))
            return false;
    }
    return true;
}

} // namespace

bool mergeCopies(QSqlQuery &q)
{
    QList<Kept> surveys;
    if (!newPrints(q, &surveys))
        return false;
    // Per new fingerprint the survey kept: a download before an import (its
    // raw readings are the unit's own), then the oldest.
    QHash<QByteArray, qsizetype> keeper;
    for (qsizetype i = 0; i < surveys.size(); ++i) {
        const auto k = keeper.constFind(surveys[i].newPrint);
        if (k == keeper.constEnd() || (surveys[*k].imported && !surveys[i].imported))
            keeper.insert(surveys[i].newPrint, i);
    }
    QHash<QString, QString> renamed; // old hex to new hex
    for (const Kept &s : std::as_const(surveys)) {
        if (s.oldPrint != s.newPrint)
            renamed.insert(hex(s.oldPrint), hex(s.newPrint));
        const Kept &kept = surveys[keeper.value(s.newPrint)];
        if (kept.id == s.id)
            continue;
        // The copy's downloads go to the survey kept; the copy goes.
        if (!run(q, QStringLiteral("UPDATE downloads SET survey_id = ? WHERE survey_id = ?"), {kept.id, s.id}))
            return false;
        for (const char *table : {"header_lines", "reading_lines"})
            if (!run(q, QStringLiteral("DELETE FROM %1 WHERE survey_id = ?").arg(QLatin1String(table)), {s.id}))
                return false;
        if (!run(q, QStringLiteral("DELETE FROM surveys WHERE id = ?"), {s.id}))
            return false;
        if (!run(q, QStringLiteral("UPDATE surveys SET"
                                   " download_count = (SELECT count(*) FROM downloads WHERE survey_id = ?),"
                                   " last_downloaded_utc = (SELECT max(utc) FROM downloads WHERE survey_id = ?)"
                                   " WHERE id = ?"),
                 {kept.id, kept.id, kept.id}))
            return false;
    }
    for (const Kept &s : std::as_const(surveys))
        if (surveys[keeper.value(s.newPrint)].id == s.id && s.oldPrint != s.newPrint)
            if (!run(q, QStringLiteral("UPDATE surveys SET fingerprint = ? WHERE id = ?"), {s.newPrint, s.id}))
                return false;
    q.finish();
    return renameSettings(q, renamed);
}
