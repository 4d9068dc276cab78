#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Where the three export files of one download go, and how they get there.
//
// A complete download writes stem + "dat.dat", "datiram.dat" and stem +
// "num.dat", replacing the files of an earlier download of the same survey.
// A download with lines still missing never replaces anything: when the
// folder already holds a file under one of those names, the new files go
// beside them as stem + "dat-incomplete.dat", "datiram-incomplete.dat" and
// stem + "num-incomplete.dat" ("-incomplete-2", "-incomplete-3", ... when
// those exist too). A header with a line missing has no trustworthy name:
// its files are named after the block, "BLOCK02-dat-incomplete.dat" and so
// on, always with the incomplete mark.
struct ExportNames
{
    QString header;  // paths in the download folder
    QString working;
    QString table;

    QStringList all() const { return {header, working, table}; }
    // Whether these are the names of an incomplete download.
    bool incomplete = false;
};

// The export files a download is about to replace when they hold another
// survey (another date or time in their survey header file): what they held,
// so that the earlier survey can be kept before it goes. The names carry no
// date, so the tube's next survey downloaded into the same folder replaces
// the files of the last one.
struct ReplacedFiles
{
    QString date; // "14/05/24", as the header file shows it
    QString time; // "09:15:00"
    QString headerPath, workingPath, tablePath;
    QByteArray header, working, table;

    bool any() const { return !header.isEmpty(); }
    // "14/05/24 09:15" (the seconds when they are not 00)
    QString when() const;
};
// Nothing when the names are free, the files hold the same survey, or the
// header file there is not a survey header file.
ReplacedFiles filesOfAnotherSurvey(const ExportNames &names, const QByteArray &newHeader);

// `stem` is client-site-tubeNo-readoutNo- (made safe for a file name).
// `headerComplete`: all ten header lines were read; `complete`: every line was.
ExportNames exportNames(const QString &folder, const QString &stem, int block, bool headerComplete,
                        bool complete);

// The three files are written under temporary names in the folder and put
// in place only when all three were written in full, so the earlier files
// stay as they were when any of them cannot be written.
class PendingExport
{
public:
    // The first of the names that cannot be written, or empty. Nothing is
    // left behind.
    static QString probe(const ExportNames &names);

    // Writes the files and returns their paths. When any of them could not
    // be written in full, none replaces its earlier version and all are in
    // `unwritten`; a file that then fails to take its place (held open by
    // another program) is the only one in `unwritten`.
    static QStringList write(const ExportNames &names, const QByteArray &header, const QByteArray &working,
                             const QByteArray &table, QStringList *unwritten);
};
