#pragma once

#include "blockheader.h"

#include <QString>

// The header file "intestazione": 30 records of 77 bytes, record n for block n,
// no header, separators or terminators. Opened for each use and closed again.
class HeaderFile
{
public:
    static constexpr int records = 30;
    static constexpr const char *fileName = "intestazione";

    explicit HeaderFile(const QString &path = {}) : m_path(path) {}

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    // Reads record n (1..30). False, with h untouched, when the file cannot be
    // read or the record lies beyond its end.
    bool read(int n, BlockHeader &h) const;
    // Writes record n (1..30) in place; nothing else of the file changes.
    bool write(int n, const BlockHeader &h) const;
    // Records 1 to 30 with the default headers, in ascending order, in one
    // opening; the file is created when missing and never truncated.
    bool writeDefaults() const;

    // Why the path cannot be a header file, or empty when it can: only a
    // regular file (or none yet) is opened, so a folder, a device or a named
    // pipe is never read or written (a pipe would block the program).
    QString notRegular() const;

    // Where "intestazione" lives: pathFor() the program's own folder and the
    // per-user application data folder.
    static QString defaultPath();

    // Beside the program in `programFolder` when that folder is its own (a
    // portable build) and can be written; in `dataFolder` when the program
    // lies under a system prefix (/usr, /opt, Program Files), where a file
    // would be left behind by the package's removal, or when its folder
    // cannot be written. A header file already beside a portable build keeps
    // being used.
    static QString pathFor(const QString &programFolder, const QString &dataFolder);
    static bool underSystemPrefix(const QString &folder);

private:
    QString m_path;
};
