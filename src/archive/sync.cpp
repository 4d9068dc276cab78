#include "sync.h"

#include "archive.h"
#include "archiveschema.h"
#include "recordcheck.h"
#include "surveystore.h"
#include "syncmarks.h"
#include "tubesettingsstore.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <functional>

namespace {

// How far in the future a change time may be (two clocks never agree
// exactly) before it is brought back.
constexpr int futureAllowanceSeconds = 300;

// Surveys per transaction: few enough that an interruption costs little,
// enough that the server's commits do not dominate.
constexpr int batchSize = 25;

QString settingKey(const TubeSettingRow &r)
{
    return r.tube.client + u'\x1f' + r.tube.site + u'\x1f' + r.tube.tube + u'\x1f' + r.key;
}

// "ACME SP /NORTHDAM/I-07", its control characters shown as "?".
QString settingTube(const TubeSettingRow &r)
{
    QString t = r.tube.client + u'/' + r.tube.site + u'/' + r.tube.tube;
    for (QChar &c : t)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            c = u'?';
    return t;
}

// The rows of `from` that `to` lacks or holds with an older change.
QList<TubeSettingRow> newerIn(const QList<TubeSettingRow> &from, const QList<TubeSettingRow> &to)
{
    QHash<QString, const TubeSettingRow *> there;
    for (const TubeSettingRow &r : to)
        there.insert(settingKey(r), &r);
    QList<TubeSettingRow> newer;
    for (const TubeSettingRow &r : from) {
        const TubeSettingRow *other = there.value(settingKey(r));
        // Changed at the same moment on both sides: the greater value wins
        // on both (a cleared setting is the smallest).
        if (!other || other->changedUtc < r.changedUtc
            || (other->changedUtc == r.changedUtc && other->value.toString() < r.value.toString()))
            newer << r;
    }
    return newer;
}

QString downloadKey(const DownloadRow &r)
{
    QStringList parts;
    for (const std::optional<QString> *column : {&r.utc, &r.local, &r.port, &r.files})
        parts << column->value_or(QString());
    return parts.join(u'\x1f');
}

const ArchiveError stopped{QStringLiteral("the sync was stopped; what was copied is kept, the next sync goes on")};

// The downloads of each survey both archives hold, made the same on both.
// `goOn` is asked before each survey: false stops the merge there.
ArchiveResult<void> mergeDownloads(Archive &local, Archive &server, QStringList *refused,
                                   const std::function<bool()> &goOn)
{
    SurveyStore here(local);
    SurveyStore there(server);
    const auto marksHere = here.downloadMarks();
    if (!marksHere)
        return marksHere.error();
    const auto marksThere = there.downloadMarks();
    if (!marksThere)
        return marksThere.error();
    QList<QByteArray> differing;
    for (auto it = marksHere->constBegin(); it != marksHere->constEnd(); ++it) {
        const auto there = marksThere->constFind(it.key());
        if (there != marksThere->constEnd() && *there != it.value())
            differing << it.key();
    }
    if (differing.isEmpty())
        return {};
    const auto idsHere = here.fingerprints();
    if (!idsHere)
        return idsHere.error();
    const auto idsThere = there.fingerprints();
    if (!idsThere)
        return idsThere.error();
    for (const QByteArray &print : differing) {
        if (!goOn())
            return stopped;
        const qint64 idHere = idsHere->value(print);
        const qint64 idThere = idsThere->value(print);
        const auto rowsHere = here.downloadsOf(idHere);
        if (!rowsHere)
            return rowsHere.error();
        const auto rowsThere = there.downloadsOf(idThere);
        if (!rowsThere)
            return rowsThere.error();
        const QString faultHere = downloadsFault(*rowsHere);
        const QString faultThere = downloadsFault(*rowsThere);
        if (!faultHere.isEmpty())
            *refused << QStringLiteral("survey %1 of this archive %2; its downloads not sent").arg(idHere).arg(faultHere);
        if (!faultThere.isEmpty())
            *refused << QStringLiteral("survey %1 on the server %2; its downloads not received").arg(idThere).arg(faultThere);
        if (!faultHere.isEmpty() || !faultThere.isEmpty())
            continue;
        auto missing = [](const QList<DownloadRow> &from, const QList<DownloadRow> &in) {
            QSet<QString> known;
            for (const DownloadRow &r : in)
                known.insert(downloadKey(r));
            QList<DownloadRow> out;
            for (const DownloadRow &r : from)
                if (!known.contains(downloadKey(r)))
                    out << r;
            return out;
        };
        if (const auto sent = there.addDownloads(idThere, missing(*rowsHere, *rowsThere)); !sent)
            return sent.error();
        if (const auto received = here.addDownloads(idHere, missing(*rowsThere, *rowsHere)); !received)
            return received.error();
    }
    return {};
}

} // namespace

QString SyncResult::text() const
{
    return QStringLiteral("sent %1 survey%2, received %3, %4 already on both")
        .arg(sent)
        .arg(sent == 1 ? QString() : QStringLiteral("s"))
        .arg(received)
        .arg(onBoth)
        + (refused.isEmpty() ? QString() : QStringLiteral(", %1 refused").arg(refused.size()));
}

ArchiveResult<SyncResult> syncArchives(Archive &local, Archive &server, const SyncProgress &progress)
{
    SurveyStore localSurveys(local);
    SurveyStore serverSurveys(server);
    const auto here = localSurveys.fingerprints();
    if (!here)
        return here.error();
    const auto there = serverSurveys.fingerprints();
    if (!there)
        return there.error();

    QList<qint64> toSend;
    QList<qint64> toReceive;
    SyncResult result;
    for (auto it = here->constBegin(); it != here->constEnd(); ++it) {
        if (there->contains(it.key()))
            ++result.onBoth;
        else
            toSend << it.value();
    }
    for (auto it = there->constBegin(); it != there->constEnd(); ++it)
        if (!here->contains(it.key()))
            toReceive << it.value();
    // Oldest first, so that the mark below grows with what is sent.
    std::sort(toSend.begin(), toSend.end());
    std::sort(toReceive.begin(), toReceive.end());

    const int total = int(toSend.size() + toReceive.size());
    int done = 0;
    if (progress && !progress(0, total))
        return result;

    // Asked after each step: the progress shown, and whether to go on.
    auto goOn = [&] { return !progress || progress(done, total); };

    // One direction: copy batch by batch; `count` gets what was new there.
    auto copy = [&](Archive &from, Archive &to, const QList<qint64> &ids, int *count) -> ArchiveResult<void> {
        for (qsizetype at = 0; at < ids.size(); at += batchSize) {
            QList<SurveyRecord> batch;
            const qsizetype end = std::min<qsizetype>(at + batchSize, ids.size());
            for (qsizetype k = at; k < end; ++k) {
                auto r = SurveyStore(from).record(ids[k]);
                if (!r)
                    return r.error();
                const QString fault = recordFault(*r);
                if (fault.isEmpty())
                    batch << *r;
                else
                    result.refused << QStringLiteral("survey %1 %2 %3; %4")
                                          .arg(ids[k])
                                          .arg(&from == &server ? QStringLiteral("on the server") : QStringLiteral("of this archive"),
                                               fault,
                                               &from == &server ? QStringLiteral("not received") : QStringLiteral("not sent"));
            }
            const auto added = SurveyStore(to).addRecords(batch);
            if (!added)
                return added.error();
            *count += *added;
            // Kept meanwhile by someone else: on both now.
            result.onBoth += int(batch.size()) - *added;
            done += int(end - at);
            if (!goOn())
                return stopped;
        }
        return {};
    };
    if (const auto sent = copy(local, server, toSend, &result.sent); !sent)
        return sent.error();
    if (const auto received = copy(server, local, toReceive, &result.received); !received)
        return received.error();

    // A survey both had: the downloads one side knows and the other not
    // (downloaded again since the last sync) go across.
    if (const auto merged = mergeDownloads(local, server, &result.refused, goOn); !merged)
        return merged.error();

    if (!goOn())
        return stopped;
    // Tube settings: each row goes the way of its newer change.
    TubeSettingsStore localSettings(local);
    TubeSettingsStore serverSettings(server);
    const auto settingsHere = localSettings.allRows();
    if (!settingsHere)
        return settingsHere.error();
    const auto settingsThere = serverSettings.allRows();
    if (!settingsThere)
        return settingsThere.error();
    // A row that does not read as its setting stays where it is.
    auto sound = [&](const QList<TubeSettingRow> &rows, bool fromServer) {
        QList<TubeSettingRow> kept;
        for (const TubeSettingRow &r : rows) {
            const QString fault = settingFault(r);
            if (fault.isEmpty())
                kept << r;
            else
                result.refused << QStringLiteral("the setting %1 of tube %2 %3 does not read (%4); not %5")
                                      .arg(r.key, settingTube(r),
                                           fromServer ? QStringLiteral("on the server") : QStringLiteral("of this archive"),
                                           fault,
                                           fromServer ? QStringLiteral("received") : QStringLiteral("sent"));
        }
        return kept;
    };
    // A change time later than the receiving side's clock allows is brought
    // back to that limit where the row is, before the two sides are compared.
    auto bounded = [&](QList<TubeSettingRow> rows, Archive &origin, Archive &receiver,
                       bool fromServer) -> ArchiveResult<QList<TubeSettingRow>> {
        const ArchiveResult<QDateTime> now = receiver.clock();
        if (!now)
            return now.error();
        const QString limit = archiveTimeText(now->addSecs(futureAllowanceSeconds));
        QList<TubeSettingRow> brought;
        for (TubeSettingRow &r : rows) {
            if (r.changedUtc <= limit || !settingFault(r).isEmpty())
                continue;
            result.notes << QStringLiteral("the setting %1 of tube %2 %3 was changed at %4, after %5's clock; "
                                           "taken as changed at %6")
                                .arg(r.key, settingTube(r),
                                     fromServer ? QStringLiteral("on the server") : QStringLiteral("of this archive"),
                                     r.changedUtc,
                                     fromServer ? QStringLiteral("this computer") : QStringLiteral("the server"),
                                     limit);
            r.changedUtc = limit;
            brought << r;
        }
        if (const auto set = TubeSettingsStore(origin).setSettingTimes(brought); !set)
            return set.error();
        return rows;
    };
    const auto boundedHere = bounded(*settingsHere, local, server, false);
    if (!boundedHere)
        return boundedHere.error();
    const auto boundedThere = bounded(*settingsThere, server, local, true);
    if (!boundedThere)
        return boundedThere.error();
    const QList<TubeSettingRow> up = sound(newerIn(*boundedHere, *boundedThere), false);
    const QList<TubeSettingRow> down = sound(newerIn(*boundedThere, *boundedHere), true);
    if (const auto sent = serverSettings.keepNewerSettings(up); !sent)
        return sent.error();
    if (const auto received = localSettings.keepNewerSettings(down); !received)
        return received.error();
    result.settingsSent = int(up.size());
    result.settingsReceived = int(down.size());

    // What the window counts as "not sent yet" from now on: the surveys
    // kept here after the newest one the server has now.
    const auto after = localSurveys.fingerprints();
    const auto onServer = serverSurveys.fingerprints();
    if (!after)
        return after.error();
    if (!onServer)
        return onServer.error();
    qint64 firstMissing = std::numeric_limits<qint64>::max();
    qint64 newest = 0;
    for (auto it = after->constBegin(); it != after->constEnd(); ++it) {
        newest = std::max(newest, it.value());
        if (!onServer->contains(it.key()))
            firstMissing = std::min(firstMissing, it.value());
    }
    const qint64 upTo = firstMissing == std::numeric_limits<qint64>::max() ? newest : firstMissing - 1;
    if (const auto marked = SyncMarks(local).markSent(server.path(), upTo); !marked)
        return marked.error();
    return result;
}
