#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringList>

// The three export files of one download while it runs. They are written
// under temporary names in the download folder and put in place only when
// the download has completed, so the files of an earlier download of the same
// survey stay as they were until complete new ones replace them, and a
// download that ends early leaves nothing behind.
//
// "datiram.dat" is handled like the others: it always holds the readings of
// the last completed download into the folder, next to the files made from it.
class PendingExport
{
public:
    PendingExport(const QString &folder, const QString &stem);

    QString headerPath() const { return m_header.fileName(); }
    QString workingPath() const { return m_working.fileName(); }
    QString tablePath() const { return m_table.fileName(); }

    // Opens the temporary files. The path of the first that cannot be
    // written, or empty.
    QString open();
    void writeHeader(const QByteArray &bytes);
    void appendWorking(const QByteArray &bytes);
    // The readings table from everything appended to the working file.
    void writeTable();

    // Puts the files in place and returns their paths. When any of them could
    // not be written in full, none replaces its earlier version and all are
    // in `unwritten`; a file that then fails to take its place (held open by
    // another program) is the only one in `unwritten`.
    QStringList commit(QStringList *unwritten);

private:
    void write(QSaveFile &file, const QByteArray &bytes);

    QSaveFile m_header;
    QSaveFile m_working;
    QSaveFile m_table;
    QByteArray m_workingBytes; // at most 242 records of 113 bytes
    bool m_ok = true;
};
