// Keeping, loading and deleting one survey.
#include "surveystore.h"

#include "archive.h"
#include "fingerprint.h"
#include "surveyrow.h"

#include <QDir>
#include <QSqlQuery>
#include <QVariant>

namespace {

using F = BlockHeader::Field;

// Text for a NOT NULL column: an empty field is an empty text, never NULL.
QString text(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// Latin-1 header bytes as text for a NOT NULL column; null bytes end up as an empty text.
QString latin1(const QByteArray &b)
{
    return text(QString::fromLatin1(b));
}

QVariant utcText(const QDateTime &t)
{
    // An invalid time binds a NULL string, so the column stays NULL; a valid one is stored in UTC
    // as ISO text with milliseconds.
    return t.isValid() ? QVariant(t.toUTC().toString(Qt::ISODateWithMs)) : QVariant(QMetaType(QMetaType::QString));
}

QVariant localText(const QDateTime &t)
{
    // Converting to a fixed offset equal to the local one makes the ISO text state that offset.
    return t.isValid() ? QVariant(t.toLocalTime().toOffsetFromUtc(t.toLocalTime().offsetFromUtc())
                                      .toString(Qt::ISODateWithMs))
                       : QVariant(QMetaType(QMetaType::QString));
}

} // namespace

// Runs in one transaction and finds the survey by its fingerprint. A new survey gets its row,
// header lines and reading lines. Either way a downloads row is added and the survey's download
// count and last time are updated. Any error returned from the lambda becomes store's error.
ArchiveResult<SurveyStore::Stored> SurveyStore::store(const Survey &s)
{
    Archive &a = m_archive;
    Stored stored;
    const auto done = a.inTransaction([&](QSqlQuery &q) -> ArchiveResult<void> {
        const QByteArray print = surveyFingerprint(s);
        const auto kept = a.oneRow(QStringLiteral("SELECT id FROM surveys WHERE fingerprint = ?"), {print});
        if (!kept)
            return kept.error();
        // `kept` holds an optional row, empty when no survey has this fingerprint.
        if (*kept) {
            stored.id = (**kept)[0].toLongLong();
            stored.alreadyKept = true;
        }

        if (!stored.alreadyKept) {
            q.prepare(QStringLiteral(
                "INSERT INTO surveys (fingerprint, block, client, site, tube, depth, step, guides, north, "
                "readout, survey_date, survey_time, sort_key, channel_lines, lines_expected, lines_needed, "
                "lines_read, complete, imported, last_downloaded_utc, download_count) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, 0) RETURNING id"));
            q.addBindValue(print);
            // Binding order must follow the INSERT's column list: block, then the header fields in
            // field order, then sort_key.
            q.addBindValue(s.block);
            for (int f = 0; f < BlockHeader::headerFields; ++f)
                q.addBindValue(latin1(s.header.fields[size_t(f)]));
            q.addBindValue(text(surveySortKey(s)));
            // A survey without channel lines binds a typed NULL.
            q.addBindValue(s.channelLines ? QVariant(*s.channelLines) : QVariant(QMetaType(QMetaType::QByteArray)));
            q.addBindValue(s.linesExpected);
            q.addBindValue(s.linesNeeded);
            q.addBindValue(s.linesRead());
            // An import knows no header lines: it is complete when every line is there.
            q.addBindValue(s.linesRead() == s.linesExpected && (surveyImported(s) || s.complete()) ? 1 : 0);
            q.addBindValue(surveyImported(s) ? 1 : 0);
            if (!a.run(q))
                return a.lastError();
            // RETURNING id yields one row; no row is treated as a failure of this query.
            if (!q.next()) {
                a.failQuery(q);
                return a.lastError();
            }
            stored.id = q.value(0).toLongLong();
            // Releases the result before q is prepared again.
            q.finish();

            q.prepare(QStringLiteral("INSERT INTO header_lines (survey_id, field, raw) VALUES (?, ?, ?)"));
            for (int f = 0; f < BlockHeader::headerFields; ++f) {
                // Empty header lines get no row, so load leaves those entries empty.
                if (s.headerLines[size_t(f)].isEmpty())
                    continue;
                q.bindValue(0, stored.id);
                q.bindValue(1, f);
                q.bindValue(2, s.headerLines[size_t(f)]);
                if (!a.run(q))
                    return a.lastError();
            }
            q.prepare(QStringLiteral(
                "INSERT INTO reading_lines (survey_id, line, depth, raw, missing_why) VALUES (?, ?, ?, ?, ?)"));
            for (const SurveyLine &l : s.lines) {
                q.bindValue(0, stored.id);
                q.bindValue(1, l.index);
                q.bindValue(2, l.depth);
                // A missing line stores NULL raw and its reason; a present line stores its bytes
                // and a NULL reason.
                q.bindValue(3, l.missing() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(l.raw));
                q.bindValue(4, l.missing() ? QVariant(l.missingWhy) : QVariant(QMetaType(QMetaType::QString)));
                if (!a.run(q))
                    return a.lastError();
            }
        }

        // Reached for new and already kept surveys alike, so each call records one download.
        q.prepare(QStringLiteral("INSERT INTO downloads (survey_id, utc, local, port, files) VALUES (?, ?, ?, ?, ?)"));
        q.addBindValue(stored.id);
        q.addBindValue(utcText(s.downloadedUtc));
        q.addBindValue(localText(s.downloadedUtc));
        q.addBindValue(text(s.port));
        q.addBindValue(text(s.files.join(u'\n')));
        if (!a.run(q))
            return a.lastError();
        q.prepare(QStringLiteral(
            "UPDATE surveys SET download_count = download_count + 1, "
            "last_downloaded_utc = coalesce(?, last_downloaded_utc) WHERE id = ?"));
        q.addBindValue(utcText(s.downloadedUtc));
        q.addBindValue(stored.id);
        if (!a.run(q))
            return a.lastError();
        return {};
    });
    if (!done)
        return done.error();
    return stored;
}

// Rebuilds a Survey from its row, its header lines, its reading lines in line order and its latest
// download. Any query failure returns the archive's last error.
ArchiveResult<Survey> SurveyStore::load(qint64 id)
{
    Archive &a = m_archive;
    if (!a.ready())
        return a.lastError();
    // Only one table is read, so the columns get no prefix and readSurveyRow starts at column 0.
    QSqlQuery q = a.prepared(QStringLiteral("SELECT %1 FROM surveys WHERE id = ?").arg(surveyRowColumns()), {id});
    if (!a.run(q))
        return a.lastError();
    if (!q.next()) {
        return a.failure(QStringLiteral("there is no survey %1").arg(id));
    }
    Survey s;
    readSurveyRow(q, 0, s);

    q.prepare(QStringLiteral("SELECT field, raw FROM header_lines WHERE survey_id = ?"));
    q.addBindValue(id);
    if (!a.run(q))
        return a.lastError();
    while (q.next()) {
        const int f = q.value(0).toInt();
        // Field numbers outside the header range are skipped rather than indexing past the array.
        if (f >= 0 && f < BlockHeader::headerFields)
            s.headerLines[size_t(f)] = q.value(1).toByteArray();
    }

    q.prepare(QStringLiteral(
        "SELECT line, depth, raw, missing_why FROM reading_lines WHERE survey_id = ? ORDER BY line"));
    q.addBindValue(id);
    if (!a.run(q))
        return a.lastError();
    while (q.next()) {
        SurveyLine l;
        l.index = q.value(0).toInt();
        l.depth = q.value(1).toDouble();
        // A NULL raw, as stored for a missing line, leaves l.raw at its default.
        if (!q.isNull(2))
            l.raw = q.value(2).toByteArray();
        l.missingWhy = q.value(3).toString();
        s.lines << l;
    }

    // Only the latest download is loaded; ties on utc go to the highest id.
    q.prepare(QStringLiteral(
        "SELECT utc, port, files FROM downloads WHERE survey_id = ? ORDER BY utc DESC, id DESC LIMIT 1"));
    q.addBindValue(id);
    if (!a.run(q))
        return a.lastError();
    if (q.next()) {
        if (!q.isNull(0))
            s.downloadedUtc = QDateTime::fromString(q.value(0).toString(), Qt::ISODateWithMs).toUTC();
        s.port = q.value(1).toString();
        const QString files = q.value(2).toString();
        // An empty text means no files, since splitting it would give one empty name.
        s.files = files.isEmpty() ? QStringList() : files.split(u'\n');
    }
    return s;
}

ArchiveResult<void> SurveyStore::remove(qint64 id)
{
    Archive &a = m_archive;
    return a.inTransaction([&](QSqlQuery &q) -> ArchiveResult<void> {
        // The tube keeps its settings; a baseline or exclusion that named this
        // survey no longer counts (its fingerprint is gone), and the readings
        // and downloads go with the survey.
        q.prepare(QStringLiteral("DELETE FROM surveys WHERE id = ?"));
        q.addBindValue(id);
        if (!a.run(q))
            return a.lastError();
        // No deleted row means no survey had this id, which is reported as a failure.
        if (q.numRowsAffected() != 1)
            return a.failure(QStringLiteral("there is no survey %1").arg(id));
        return {};
    });
}
