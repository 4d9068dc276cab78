// Export files read back into a survey: the readings come back as the
// download wrote them, the files are only read, a bad file is named with its
// line.

#include "surveymaker.h"

#include "archive/exportsurvey.h"
#include "archive/importfiles.h"
#include "survey/csv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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

private:
    QStringList writeSet(const Survey &s, const QString &sub = {});
    std::unique_ptr<QTemporaryDir> m_dir;
};

void ImportFilesTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QStringList ImportFilesTest::writeSet(const Survey &s, const QString &sub)
{
    const QString folder = m_dir->filePath(sub.isEmpty() ? QStringLiteral("out") : sub);
    QDir().mkpath(folder);
    QString error;
    const QStringList files = writeExportFiles(s, folder, &error);
    if (files.size() != 3)
        qWarning("%s", qPrintable(error));
    return files;
}

void ImportFilesTest::readingsComeBackFromAnyOfTheFiles_data()
{
    QTest::addColumn<SurveyRecipe>("recipe");
    QTest::addColumn<int>("given"); // 0 header file, 1 datiram.dat, 2 readings table
    const SurveyRecipe four;
    SurveyRecipe two{.client = "CLIENT 1", .site = "SITE0000", .tube = "T   ", .step = "0", .guides = "2"};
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
    const auto back = readExportFiles(files[given], &error);
    QVERIFY2(back, qPrintable(error));
    for (int f = 0; f < BlockHeader::headerFields; ++f) {
        // The date's last two bytes are not in the files.
        const int n = f == BlockHeader::date ? 6 : 16;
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
    QCOMPARE(back->block, 0);

    QStringList after;
    for (const QString &f : files)
        after << QString::fromLatin1(bytesOf(f).toHex()) + QFileInfo(f).lastModified().toString(Qt::ISODateWithMs);
    QCOMPARE(after, before);
}

void ImportFilesTest::workingFileOfAnotherDownloadIsNotUsed()
{
    const Survey s = makeSurvey();
    const QStringList files = writeSet(s);
    // A later download into the folder replaced "datiram.dat".
    const Survey later = makeSurvey({.tube = "I-09", .seed = 7});
    overwrite(files[1], later.workingFileBytes());

    QString error;
    const auto back = readExportFiles(files[0], &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->files.size(), 2);
    for (int i = 0; i < s.lines.size(); ++i) {
        QCOMPARE(back->lines[i].reading(0).word, s.lines[i].reading(0).word);
        QCOMPARE(back->lines[i].reading(1).word, s.lines[i].reading(1).word);
    }
    QCOMPARE(back->readingsTableBytes(), s.readingsTableBytes());
    QCOMPARE(back->surveyHeaderBytes(), s.surveyHeaderBytes());

    // Given "datiram.dat", the later download's table is not beside it.
    QVERIFY(!readExportFiles(files[1], &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(files[1])), qPrintable(error));
}

void ImportFilesTest::missingLinesStayMissing()
{
    const Survey s = makeSurvey({.missingLines = {0, 10, 50}});
    const QStringList files = writeSet(s);
    QString error;
    const auto back = readExportFiles(files[2], &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->linesRead(), s.linesRead());
    QVERIFY(back->lines[10].missing());
    QVERIFY(!back->lines[10].missingWhy.isEmpty());
    QVERIFY(!back->complete());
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
    QVERIFY(!readExportFiles(files[0], &error));
    QVERIFY2(error.startsWith(QDir::toNativeSeparators(spoilt) + u':'), qPrintable(error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    QCOMPARE(bytesOf(spoilt), left);
}

void ImportFilesTest::foldersAreSearchedThrough()
{
    writeSet(makeSurvey({.seed = 1}), QStringLiteral("site/a"));
    writeSet(makeSurvey({.tube = "I-08", .seed = 2}), QStringLiteral("site/a"));
    writeSet(makeSurvey({.tube = "I-09", .seed = 3}), QStringLiteral("site/b/deeper"));
    overwrite(m_dir->filePath(QStringLiteral("site/notes.txt")), "field notes");
    QStringList problems;
    const QStringList sets = findExportSets(
        {m_dir->filePath(QStringLiteral("site")), m_dir->filePath(QStringLiteral("site/notes.txt")),
         m_dir->filePath(QStringLiteral("nowhere"))},
        &problems);
    QCOMPARE(sets.size(), 3);
    QCOMPARE(problems.size(), 2);
    QVERIFY(problems[0].contains(QStringLiteral("not an export file")));
    QVERIFY(problems[1].contains(QStringLiteral("no such file")));
    for (const QString &set : sets) {
        QString error;
        QVERIFY2(readExportFiles(set, &error), qPrintable(error));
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
    QVERIFY(!readExportFiles(files[0], &error));
    QCOMPARE(error, QDir::toNativeSeparators(files[2]) + QStringLiteral(": not a regular file"));

    const QString csv = m_dir->filePath(QStringLiteral("survey.csv"));
    QVERIFY(::mkfifo(QFile::encodeName(csv).constData(), 0600) == 0);
    QVERIFY(!readSurveyCsv(csv, &error));
    QCOMPARE(error, QDir::toNativeSeparators(csv) + QStringLiteral(": not a regular file"));
}

QTEST_GUILESS_MAIN(ImportFilesTest)
#include "tst_importfiles.moc"
