#pragma once

#include <QSqlDatabase>
#include <QString>

// The layout of the archive file and its upgrades. PRAGMA user_version is
// the layout's version, PRAGMA application_id marks the file as an archive.

constexpr int archiveVersion = 2;
constexpr int archiveApplicationId = 0x4D4C5853; // "MLXS"

enum class ArchiveKind {
    Empty,      // an SQLite file with nothing in it: becomes an archive
    Current,    // an archive of this version
    Older,      // an archive an upgrade step brings to this version
    Newer,      // made by a newer program: left as it is
    Foreign,    // some other SQLite file: left as it is
    Unreadable, // damaged or locked
};

// What the file behind `db` (open, read-only) is; `why` says what is wrong.
ArchiveKind archiveKind(QSqlDatabase &db, QString *why);

// Brings the open, writable archive to archiveVersion, one step per version,
// each in its own transaction. False with the reason in `why`.
bool migrateArchive(QSqlDatabase &db, QString *why);
