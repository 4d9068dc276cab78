#pragma once

#include "dialect.h"

#include <QDateTime>
#include <QString>

class QSqlDatabase;

// The layout of the archive and its upgrades. In a file PRAGMA user_version
// is the layout's version and PRAGMA application_id marks the file as an
// archive; on the server the table archive_info holds both.

constexpr int archiveVersion = 3;
constexpr int archiveApplicationId = 0x4D4C5853; // "MLXS"

enum class ArchiveKind {
    Empty,      // an SQLite file with nothing in it: becomes an archive
    Current,    // an archive of this version
    Older,      // an archive an upgrade step brings to this version
    Newer,      // made by a newer program: left as it is
    Foreign,    // some other SQLite file: left as it is
    Unreadable, // damaged or locked
};

// What the file behind `db` (open, read-only) is, and for the kinds that
// are not taken, the reason in the archive's words (the file not named).
struct ArchiveLook
{
    ArchiveKind kind = ArchiveKind::Unreadable;
    QString why;
};
ArchiveLook archiveKind(QSqlDatabase &db);

// Brings the open, writable archive (SQLite or the server) to
// archiveVersion, one step per version, each in its own transaction. An
// error with the reason (the file not named) when it cannot: a newer or
// foreign database is left as it is.
ArchiveResult<void> migrateArchive(QSqlDatabase &db, const Dialect &dialect);

// A time as the archive keeps it: UTC, "yyyy-MM-ddTHH:mm:ss.zzzZ" (sorts as text).
QString archiveTimeText(const QDateTime &t);
