#pragma once

#include "archiveerror.h"

#include <QString>

class Archive;

// The sync marks of an archive: for each team archive, the newest survey
// of this archive that the team archive held after the last sync with it.
// They live in a table of their own, made by the first sync: an archive
// that never meets a team archive stays as it was. A mark that cannot be
// read is an error, never "no sync yet".
class SyncMarks
{
public:
    explicit SyncMarks(Archive &archive) : m_archive(archive) {}

    // The surveys not yet on the team archive `server` as of the last sync
    // with it (all of them before the first).
    ArchiveResult<int> unsent(const QString &server);
    // After a sync: every survey up to `upTo` is on `server`.
    ArchiveResult<void> markSent(const QString &server, qint64 upTo);

private:
    Archive &m_archive;
};
