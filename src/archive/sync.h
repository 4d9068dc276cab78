#pragma once

#include "archiveerror.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Archive;

// What a sync did.
struct SyncResult
{
    int sent = 0;           // surveys the server did not have
    int received = 0;       // surveys this archive did not have
    int onBoth = 0;         // surveys both had already
    int settingsSent = 0;   // tube settings newer here
    int settingsReceived = 0;
    // What was not copied, and why, one sentence each: "survey 2 on the
    // server does not match its fingerprint; not received".
    QStringList refused;
    // What was taken otherwise than it came: "the setting k of tube ... on
    // the server was changed at 9999-12-31T00:00:00.000Z, after this
    // computer's clock; taken as changed at ...".
    QStringList notes;
    // "sent 12 surveys, received 3, 240 already on both" (", 1 refused"
    // when something was).
    QString text() const;
};

// Called after each batch: surveys copied so far of `total`; false stops
// the sync after that batch (what is copied stays, the next sync goes on).
using SyncProgress = std::function<bool(int done, int total)>;

// Brings the laptop's archive and the team archive to the same surveys and
// tube settings. Surveys are matched by fingerprint and copied whole (their
// reading lines and downloads), a batch per transaction, so an interrupted
// sync leaves both consistent and the next one finishes the job; a survey
// is never kept twice, even when two laptops send it at once; a survey both
// had gets the downloads only one side knew. Each tube setting goes the way
// of its newer change. Nothing is deleted anywhere.
// What is copied passes the checks of a survey kept from a download or from
// files (recordcheck.h): a survey or setting that fails stays where it is,
// is named in `refused`, and the rest goes on. A setting changed later than
// the clock of the side receiving it (plus five minutes) would win every
// later sync: it is taken as changed then, on both sides, and said in `notes`.
// Without a result, the error says why ("the sync was stopped; ..." when
// `progress` stopped it).
ArchiveResult<SyncResult> syncArchives(Archive &local, Archive &server, const SyncProgress &progress);
