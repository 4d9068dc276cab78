// Export files read back into a survey: the readings come back as the
// download wrote them, the files are only read, a bad file is named with its
// line.

#include "surveymaker.h"

#include "exportfiles.h"
#include "archive/exportsurvey.h"
#include "archive/importfiles.h"
#include "core/filetarget.h"
#include "survey/csv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>
#include <sys/sysmacros.h>

namespace {

// A file that cannot be opened reads as empty, so a removed file and an empty file look the same
// to the comparisons below.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate lets shorter content shorten the file. A failed write only warns, so the test carries
// on and a later check fails instead.
void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qWarning("cannot write %s", qPrintable(path));
}

} // namespace

class ImportFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readingsComeBackFromAnyOfTheFiles_data();
    void readingsComeBackFromAnyOfTheFiles();
    void workingFileOfAnotherDownloadIsNotUsed();
    void missingLinesStayMissing();
    void badFilesAreNamedWithTheirLine_data();
    void badFilesAreNamedWithTheirLine();
    void foldersAreSearchedThrough();
    void pipesAreRefused();
    void procFilesAreReadWithABound();
    void upperCaseNamesAreRead();
    void skippedEntriesAreListedWithTheReason();
    void devicesAndPipesAreNeverReplaced();
    void unreadableFoldersAreListed();
    void exportIsAllOrNothing_data();
    void exportIsAllOrNothing();

private:
    // Writes the three export files into "out", or into sub when one is given, and returns their
    // paths in the order header file, datiram.dat, readings table. The tests index the result by
    // that order.
    QStringList writeSet(const Survey &s, const QString &sub = {});
    std::unique_ptr<QTemporaryDir> m_dir;
};

void ImportFilesTest::init()
{
    // QTest calls init before each test function and each data row, so every run starts with a
    // fresh, empty folder.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QStringList ImportFilesTest::writeSet(const Survey &s, const QString &sub)
{
    const QString folder = m_dir->filePath(sub.isEmpty() ? QStringLiteral("out") : sub);
    QDir().mkpath(folder);
    QString error;
    const QStringList files = writtenExportFiles(s, folder, &error);
    if (files.size() != 3)
        qWarning("%s", qPrintable(error));
    return files;
}

void ImportFilesTest::readingsComeBackFromAnyOfTheFiles_data()
{
    QTest::addColumn<SurveyRecipe>("recipe");
    // The given value is an index into the list writeSet returns.
    QTest::addColumn<int>("given"); // 0 header file, 1 datiram.dat, 2 readings table
    const SurveyRecipe four;
    SurveyRecipe two{.client = "CLIENT 1", .site = "SITE0000", .tube = "T   ", .step = "0", .guides = "2"};
    // This recipe runs only with the header file given. Its row name says the files hold 240 of
    // the 300 lines, so linesNeeded is checked apart from lines.size().
    SurveyRecipe capped{.depth = "1500", .step = "0"};
    for (int given : {0, 1, 2}) {
        QTest::addRow("four guides, file %d", given) << four << given;
        QTest::addRow("two guides, half metres, file %d", given) << two << given;
    }
    QTest::newRow("240 of 300 lines") << capped << 0;
}

void ImportFilesTest::readingsComeBackFromAnyOfTheFiles()
{
    QFETCH(SurveyRecipe, recipe);
    QFETCH(int, given);
    const Survey s = makeSurvey(recipe);
    const QStringList files = writeSet(s);
    QCOMPARE(files.size(), 3);
    QStringList before;
    for (const QString &f : files)
        before << QString::fromLatin1(bytesOf(f).toHex()) + QFileInfo(f).lastModified().toString(Qt::ISODateWithMs);

    QString error;
    const auto back = readBackExportFiles(files[given], &error);
    QVERIFY2(back, qPrintable(error));
    for (int f = 0; f < BlockHeader::headerFields; ++f) {
        // The date's last two bytes are not in the files.
        const int n = f == BlockHeader::date ? 6 : 16;
        // The date is compared on 6 bytes and every other field on its first 16.
        QCOMPARE(back->header.fields[size_t(f)].left(n), s.header.fields[size_t(f)].left(n));
    }
    QCOMPARE(back->lines.size(), s.lines.size());
    QCOMPARE(back->linesNeeded, s.linesNeeded);
    const int words = s.fourGuides() ? 8 : 4;
    for (int i = 0; i < s.lines.size(); ++i) {
        QCOMPARE(back->lines[i].depth, s.lines[i].depth);
        for (int k = 0; k < words; ++k)
            QCOMPARE(back->lines[i].reading(k).word, s.lines[i].reading(k).word);
    }
    QCOMPARE(back->surveyHeaderBytes(), s.surveyHeaderBytes());
    QCOMPARE(back->workingFileBytes(), s.workingFileBytes());
    QCOMPARE(back->readingsTableBytes(), s.readingsTableBytes());
    QCOMPARE(back->stem(), s.stem());
    QCOMPARE(back->files.size(), 3);
    // A survey read back from files has block 0, and all three files are listed.
    QCOMPARE(back->block, 0);

    QStringList after;
    for (const QString &f : files)
        after << QString::fromLatin1(bytesOf(f).toHex()) + QFileInfo(f).lastModified().toString(Qt::ISODateWithMs);
    // Reading back must neither change nor rewrite any of the three files.
    QCOMPARE(after, before);
}

void ImportFilesTest::workingFileOfAnotherDownloadIsNotUsed()
{
    const Survey s = makeSurvey();
    const QStringList files = writeSet(s);
    // A later download into the folder replaced "datiram.dat".
    const Survey later = makeSurvey({.tube = "I-09", .seed = 7});
    // The later survey differs in tube and seed, so its datiram.dat no longer belongs to the
    // header and table beside it.
    overwrite(files[1], later.workingFileBytes());

    QString error;
    const auto back = readBackExportFiles(files[0], &error);
    QVERIFY2(back, qPrintable(error));
    // Only the header file and the table are used; the foreign datiram.dat is left out.
    QCOMPARE(back->files.size(), 2);
    for (int i = 0; i < s.lines.size(); ++i) {
        // Only the first two words of each line are asserted once datiram.dat is set aside.
        QCOMPARE(back->lines[i].reading(0).word, s.lines[i].reading(0).word);
        QCOMPARE(back->lines[i].reading(1).word, s.lines[i].reading(1).word);
    }
    QCOMPARE(back->readingsTableBytes(), s.readingsTableBytes());
    QCOMPARE(back->surveyHeaderBytes(), s.surveyHeaderBytes());

    // Given "datiram.dat", the later download's table is not beside it.
    QVERIFY(!readBackExportFiles(files[1], &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(files[1])), qPrintable(error));
}

void ImportFilesTest::missingLinesStayMissing()
{
    const Survey s = makeSurvey({.missingLines = {0, 10, 50}});
    const QStringList files = writeSet(s);
    QString error;
    const auto back = readBackExportFiles(files[2], &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->linesRead(), s.linesRead());
    // A missing line must come back missing, with a reason set, and the survey counts as
    // incomplete.
    QVERIFY(back->lines[10].missing());
    QVERIFY(!back->lines[10].missingWhy.isEmpty());
    QVERIFY(!back->complete());
    // datiram.dat is still produced unchanged from a survey with gaps.
    QCOMPARE(back->workingFileBytes(), s.workingFileBytes());
}

void ImportFilesTest::badFilesAreNamedWithTheirLine_data()
{
    QTest::addColumn<int>("file"); // which file to spoil: 0 header, 1 datiram.dat, 2 table
    QTest::addColumn<int>("at");   // byte offset; -1 removes the file, -2 cuts it short
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    const int rec = ExportLine::size;
    QTest::newRow("header title") << 0 << 2 * 42 << QByteArray("X") << "line 3:";
    QTest::newRow("header blank line") << 0 << 42 + 5 << QByteArray("x") << "line 2:";
    QTest::newRow("header depth") << 0 << 6 * 42 + 10 << QByteArray("x") << "line 7:";
    QTest::newRow("header date") << 0 << 16 * 42 + 9 << QByteArray("-") << "line 17:";
    QTest::newRow("header cut short") << 0 << -2 << QByteArray() << "bytes";
    QTest::newRow("table missing") << 2 << -1 << QByteArray() << "missing";
    QTest::newRow("table value") << 2 << 4 * rec + ExportLine::valuesAt + 8 + 2 << QByteArray("x") << "line 5:";
    QTest::newRow("table depth") << 2 << 0 * rec + ExportLine::depthAt << QByteArray("9") << "line 1:";
    QTest::newRow("table half a line") << 2 << -2 << QByteArray() << "113";
    // -3 cuts one whole record off the end of the table.
    QTest::newRow("table without title") << 2 << -3 << QByteArray() << "title";
}

void ImportFilesTest::badFilesAreNamedWithTheirLine()
{
    QFETCH(int, file);
    QFETCH(int, at);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    // Without its own "datiram.dat" the table is read.
    const QStringList files = writeSet(makeSurvey());
    QFile::remove(files[1]);
    const QString spoilt = files[file];
    QByteArray content = bytesOf(spoilt);
    if (at == -1)
        QFile::remove(spoilt);
    else if (at == -2)
        overwrite(spoilt, content.chopped(5));
    else if (at == -3)
        overwrite(spoilt, content.chopped(ExportLine::size));
    else
        overwrite(spoilt, content.replace(at, bytes.size(), bytes));
    const QByteArray left = bytesOf(spoilt);

    QString error;
    // Reading always starts from the header file, so a spoilt table is found by following the
    // header to its sibling.
    QVERIFY(!readBackExportFiles(files[0], &error));
    // The error must begin with the spoilt file's native path and a colon, whichever file was
    // handed in.
    QVERIFY2(error.startsWith(QDir::toNativeSeparators(spoilt) + u':'), qPrintable(error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    // A failed read leaves the spoilt file exactly as the spoiling left it.
    QCOMPARE(bytesOf(spoilt), left);
}

void ImportFilesTest::foldersAreSearchedThrough()
{
    writeSet(makeSurvey({.seed = 1}), QStringLiteral("site/a"));
    // The second survey in site/a has another tube and so its own header and table. It shares, and
    // overwrites, datiram.dat.
    writeSet(makeSurvey({.tube = "I-08", .seed = 2}), QStringLiteral("site/a"));
    writeSet(makeSurvey({.tube = "I-09", .seed = 3}), QStringLiteral("site/b/deeper"));
    overwrite(m_dir->filePath(QStringLiteral("site/notes.txt")), "field notes");
    QStringList problems;
    const QStringList sets = findExportSets(
        {m_dir->filePath(QStringLiteral("site")), m_dir->filePath(QStringLiteral("site/notes.txt")),
         m_dir->filePath(QStringLiteral("nowhere"))},
        &problems);
    // Three sets are expected: the two from site/a and the one from site/b/deeper.
    QCOMPARE(sets.size(), 3);
    // The listed problems follow the order of the given paths: notes.txt first, then the missing
    // "nowhere".
    QCOMPARE(problems.size(), 2);
    QVERIFY(problems[0].contains(QStringLiteral("not an export file")));
    QVERIFY(problems[1].contains(QStringLiteral("no such file")));
    for (const QString &set : sets) {
        QString error;
        QVERIFY2(readBackExportFiles(set, &error), qPrintable(error));
    }
}

void ImportFilesTest::pipesAreRefused()
{
    // A named pipe where a table or a CSV should be would block the first
    // read for ever: both readers refuse it and say which file it is.
    const QStringList files = writeSet(makeSurvey());
    QVERIFY(QFile::remove(files[2]));
    QVERIFY(::mkfifo(QFile::encodeName(files[2]).constData(), 0600) == 0);
    QString error;
    QVERIFY(!readBackExportFiles(files[0], &error));
    // The message must be exactly the path plus the reason, with nothing more.
    QCOMPARE(error, QDir::toNativeSeparators(files[2]) + QStringLiteral(": not a regular file"));

    const QString csv = m_dir->filePath(QStringLiteral("survey.csv"));
    QVERIFY(::mkfifo(QFile::encodeName(csv).constData(), 0600) == 0);
    QVERIFY(!readSurveyCsv(csv, &error));
    QCOMPARE(error, QDir::toNativeSeparators(csv) + QStringLiteral(": not a regular file"));
}

void ImportFilesTest::procFilesAreReadWithABound()
{
    // /proc/self/pagemap reports a size of 0 and reads on for gigabytes: the
    // read stops at the bound, and the file is named.
    if (!QFileInfo(QStringLiteral("/proc/self/pagemap")).isFile())
        QSKIP("no /proc/self/pagemap here");
    // The table is replaced and read from the header; then the header is replaced and read from
    // the table.
    for (int which : {2, 0}) {
        const QStringList set = writeSet(makeSurvey(), QStringLiteral("proc%1").arg(which));
        QVERIFY(QFile::remove(set[which]));
        // On Unix, QFile::link makes a symbolic link, so the reader opens the /proc file through
        // the export name.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/pagemap"), set[which]));
        QString error;
        QVERIFY(!readBackExportFiles(set[which == 2 ? 0 : 2], &error));
        QCOMPARE(error, QDir::toNativeSeparators(set[which]) + QStringLiteral(": too large to be an export file"));
    }
    const QString csv = m_dir->filePath(QStringLiteral("survey.csv"));
    QVERIFY(QFile::link(QStringLiteral("/proc/self/pagemap"), csv));
    QString error;
    QVERIFY(!readSurveyCsv(csv, &error));
    QCOMPARE(error, QDir::toNativeSeparators(csv) + QStringLiteral(": too large to be a survey CSV file"));
}

void ImportFilesTest::upperCaseNamesAreRead()
{
    // A Windows PC may leave the names in capitals: "X-DAT.DAT", "DATIRAM.DAT".
    const Survey s = makeSurvey();
    const QStringList files = writeSet(s);
    QStringList upper;
    for (const QString &f : files) {
        const QFileInfo info(f);
        // Only the file name is upper-cased, not the folder path.
        upper << info.dir().filePath(info.fileName().toUpper());
        QVERIFY(QFile::rename(f, upper.last()));
    }
    QStringList problems;
    const QStringList sets = findExportSets({m_dir->filePath(QStringLiteral("out"))}, &problems);
    QCOMPARE(problems, QStringList());
    QCOMPARE(sets.size(), 1);
    // Each upper-case file is given in turn, as is each set found by the search.
    for (const QString &given : upper + sets) {
        QString error;
        const auto back = readBackExportFiles(given, &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->readingsTableBytes(), s.readingsTableBytes());
        QCOMPARE(back->files.size(), 3); // all eight values, from "DATIRAM.DAT"
        // The files are listed as header, table, then datiram.dat.
        QCOMPARE(back->files, QStringList({upper[0], upper[2], upper[1]}));
    }
}

void ImportFilesTest::skippedEntriesAreListedWithTheReason()
{
    writeSet(makeSurvey({.seed = 1}), QStringLiteral("site"));
    // A complete survey inside .cache must be reported, not searched.
    writeSet(makeSurvey({.tube = "I-08", .seed = 2}), QStringLiteral("site/.cache"));
    const QStringList hidden = writeSet(makeSurvey({.tube = "I-09", .seed = 3}), QStringLiteral("other"));
    // The table of "other" is hidden, so that survey's set can only be found through the strange
    // names.
    const QString hiddenTable = QFileInfo(hidden[2]).dir().filePath(QStringLiteral(".x-num.dat"));
    QVERIFY(QFile::rename(hidden[2], hiddenTable));
    // site/linked is a symbolic link to "other", which is reported rather than searched a second
    // time.
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("other")), m_dir->filePath(QStringLiteral("site/linked"))));
    // The header of "other" is renamed to a name with a newline, which the search still finds as a
    // set.
    QVERIFY(QFile::rename(hidden[0], QFileInfo(hidden[0]).dir().filePath(QStringLiteral("line\nbreak-dat.dat"))));
    // A copy of the table whose name holds a tab and an escape sequence, giving the second strange
    // set.
    const QString strange = QFileInfo(hidden[0]).dir().filePath(QStringLiteral("tab\tand\x1b[2J-num.dat"));
    QVERIFY(QFile::copy(hiddenTable, strange));
    overwrite(m_dir->filePath(QStringLiteral("site/.notes-dat.dat")), "x");

    QStringList problems;
    const QStringList sets = findExportSets(
        {m_dir->filePath(QStringLiteral("site")), m_dir->filePath(QStringLiteral("other"))}, &problems);
    const QString site = QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("site")));
    const QString other = QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("other")));
    QCOMPARE(problems, QStringList({
        site + QStringLiteral("/.cache: a hidden folder, not searched"),
        site + QStringLiteral("/.notes-dat.dat: a hidden file, not read"),
        site + QStringLiteral("/linked: a link to a folder, not searched"),
        other + QStringLiteral("/.x-num.dat: a hidden file, not read"),
    }));
    QCOMPARE(sets.size(), 3); // the survey of "site", and the two strange names
    // Control characters are shown escaped, never as they are.
    for (const QString &set : sets)
        QVERIFY(!shownPath(set).contains(u'\n') && !shownPath(set).contains(QChar(0x1b)));
    // Newline and tab become \n and \t. Other control characters, including 0x7f, become \x and
    // two hex digits.
    QCOMPARE(shownPath(QStringLiteral("a\nb\tc\x1b\x7f")), QStringLiteral("a\\nb\\tc\\x1b\\x7f"));
    QString error;
    QVERIFY(!readBackExportFiles(strange, &error));
    // From this table the reader looks for a header whose name ends in dat.dat instead of num.dat.
    // None exists, so the error names that header with its control characters escaped.
    QVERIFY2(!error.contains(u'\t') && error.contains(QStringLiteral("tab\\tand\\x1b[2J-dat.dat")), qPrintable(error));
}

void ImportFilesTest::devicesAndPipesAreNeverReplaced()
{
    // Run as root, the writers would swap a device node or a named pipe under
    // the name for a regular file: each refuses it and says why.
    const Survey s = makeSurvey();
    const QStringList files = writeSet(s);
    QVERIFY(QFile::remove(files[1]));
    QVERIFY(::mkfifo(QFile::encodeName(files[1]).constData(), 0600) == 0);
    const QByteArray headerBefore = bytesOf(files[0]);
    QString error;
    // A different survey is written into the folder where datiram.dat is now a pipe. The whole
    // write fails and returns no paths.
    QVERIFY(writtenExportFiles(makeSurvey({.seed = 9}), m_dir->filePath(QStringLiteral("out")), &error).isEmpty());
    QCOMPARE(error, QDir::toNativeSeparators(files[1]) + QStringLiteral(": not a regular file"));
    QVERIFY(QFileInfo(files[1]).exists() && !QFileInfo(files[1]).isFile());
    // The header comes before datiram.dat in the set, yet it keeps its earlier bytes.
    QCOMPARE(bytesOf(files[0]), headerBefore);

    const QString fifo = m_dir->filePath(QStringLiteral("fifo.csv"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QVERIFY(!writeSurveyCsv(s, fifo, &error));
    QCOMPARE(error, QDir::toNativeSeparators(fifo) + QStringLiteral(": not a regular file"));
    QVERIFY(!QFileInfo(fifo).isFile());

    const QString node = m_dir->filePath(QStringLiteral("mynull"));
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        QSKIP("making a device node needs root");
    QVERIFY(!writeSurveyCsv(s, node, &error));
    QCOMPARE(error, QDir::toNativeSeparators(node) + QStringLiteral(": not a regular file"));
    struct stat st {};
    // The device node must still be a character device after the refused write.
    QVERIFY(::stat(QFile::encodeName(node).constData(), &st) == 0 && S_ISCHR(st.st_mode));
    // refusedTarget gives the reason as text, and an empty string for a new path or an existing
    // regular file.
    QCOMPARE(refusedTarget(QStringLiteral("/dev/null")), QStringLiteral("not a regular file"));
    QVERIFY(refusedTarget(m_dir->filePath(QStringLiteral("new.csv"))).isEmpty());
    QVERIFY(refusedTarget(files[0]).isEmpty());
}

void ImportFilesTest::unreadableFoldersAreListed()
{
    if (::geteuid() == 0)
        QSKIP("root reads every folder");
    writeSet(makeSurvey(), QStringLiteral("site/locked"));
    const QString locked = m_dir->filePath(QStringLiteral("site/locked"));
    // Mode 0 removes every permission, so a non-root search cannot list the folder.
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0) == 0);
    QStringList problems;
    const QStringList sets = findExportSets({m_dir->filePath(QStringLiteral("site"))}, &problems);
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    QCOMPARE(sets, QStringList());
    // The locked folder's set is not found, and the folder itself is the only problem listed.
    QCOMPARE(problems, QStringList({QDir::toNativeSeparators(locked) + QStringLiteral(": the folder cannot be read")}));
}

QTEST_GUILESS_MAIN(ImportFilesTest)
namespace {
// Every file of a folder with its bytes.
QMap<QString, QByteArray> folderBytes(const QString &folder)
{
    QMap<QString, QByteArray> bytes;
    const QDir dir(folder);
    // Hidden and system entries are included, so a stray file left by a failed export shows up
    // under any name.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(dir.filePath(name));
        bytes[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    return bytes;
}
} // namespace

void ImportFilesTest::exportIsAllOrNothing_data()
{
    QTest::addColumn<bool>("earlierExport");
    QTest::addColumn<int>("failing"); // the file that cannot be put in place, from 1
    for (int failing : {2, 3}) {
        QTest::addRow("over an earlier export, file %d fails", failing) << true << failing;
        QTest::addRow("into an empty folder, file %d fails", failing) << false << failing;
    }
}

// A file that cannot be put in place after the ones before it were: the
// folder is left byte for byte as it was.
void ImportFilesTest::exportIsAllOrNothing()
{
    QFETCH(bool, earlierExport);
    QFETCH(int, failing);
    const QString folder = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    if (earlierExport)
        QCOMPARE(writeSet(makeSurvey({.seed = 1})), writeSet(makeSurvey({.seed = 1})));
    const QMap<QString, QByteArray> before = folderBytes(folder);

    const Survey later = makeSurvey({.seed = 2});
    int put = 0;
    QString error;
    const QStringList written = writtenExportFiles(later, folder, &error, [&](QSaveFile &f) {
        // Each file goes through this hook in turn. The call numbered failing returns false
        // without committing, and those before it commit. With failing 3, the first two files are
        // put in place and the third is refused.
        return ++put != failing && f.commit();
    });
    QCOMPARE(written, QStringList());
    // put equal to failing shows that no file after the failing one was tried.
    QCOMPARE(put, failing);
    const QStringList names{later.stem() + "dat.dat", "datiram.dat", later.stem() + "num.dat"};
    // The error must start with the native path of the file that could not be put in place.
    QVERIFY2(error.startsWith(QDir::toNativeSeparators(QDir(folder).filePath(names[failing - 1])) + ": "),
             qPrintable(error));
    // Files already committed by this export are taken back, so the folder matches its snapshot.
    QCOMPARE(folderBytes(folder), before);

    // Nothing is in the way of the next export.
    QCOMPARE(writtenExportFiles(later, folder, &error).size(), 3);
    QStringList sorted = names;
    sorted.sort();
    // QMap keys come out sorted, so after the next export the folder holds exactly these three
    // names and nothing left over.
    QCOMPARE(folderBytes(folder).keys(), sorted);
}

#include "tst_importfiles.moc"
