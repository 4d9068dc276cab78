// The files a real download wrote, read back: the readings are the unit's
// memory lines, and the archive makes the same files again byte for byte.

#include "archiveresults.h"
#include "testkit.h"

#include "exportfiles.h"
#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/exportsurvey.h"
#include "archive/importfiles.h"
#include "form/downloadform.h"

#include <QTemporaryDir>

// Runs a download from the simulator, which keeps its memory in an image file, then checks the
// export files it wrote against that image and against a second write from the archive. For each
// block row, the first export file is read back, and each line's stored bytes must match that
// line's 16-byte slot in the block's page of the image. The client header field must match the
// first 8 bytes of the page. The survey is then stored through SurveyStore in an archive opened on
// surveys.sqlite, loaded again by its id, and written into a fresh folder, where all three files
// must equal the download's byte for byte.
class ImportDownloadTest : public QObject
{
    Q_OBJECT

private slots:
    void downloadedFilesComeBackAsTheUnitHeldThem_data();
    void downloadedFilesComeBackAsTheUnitHeldThem();
};

void ImportDownloadTest::downloadedFilesComeBackAsTheUnitHeldThem_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("lines");
    QTest::newRow("block 2: 240 lines, four guides") << 2 << 240;
    QTest::newRow("block 3: 51 lines, four guides") << 3 << 51;
    QTest::newRow("block 4: 101 lines, two guides") << 4 << 101;
}

void ImportDownloadTest::downloadedFilesComeBackAsTheUnitHeldThem()
{
    QFETCH(int, block);
    QFETCH(int, lines);
    QTemporaryDir simDir;
    const QString image = simDir.filePath(QStringLiteral("memory"));
    START_SIM(sim, "--memory", image);
    Rig rig(sim.device());
    rig.m.setField(EditorField::downloadBlock, twoDigits(block));
    const DownloadReport report = downloadData(rig.m);
    QCOMPARE(report.outcome, Outcome::Done);
    QCOMPARE(report.files.size(), 3);
    const QByteArray memory = fileBytes(image);
    // 122880 is 30 pages of 4096 bytes.
    QCOMPARE(memory.size(), 122880);
    // Block 1 starts at offset 0, so block 2 starts at 4096.
    const qsizetype page = qsizetype(block - 1) * 4096;

    QString error;
    const auto s = readBackExportFiles(report.files[0], &error);
    QVERIFY2(s, qPrintable(error));
    QCOMPARE(s->linesRead(), lines);
    QVERIFY(s->complete() == false); // no header lines after an import
    // Two-guide lines are compared on their first 8 bytes only.
    const int bytes = s->fourGuides() ? 16 : 8;
    for (const SurveyLine &l : s->lines) {
        // The first 256 bytes of the page come before the lines, then 16 lines of 16 bytes per
        // 256. For example, index 17 in block 2 lies at 4096 + 2 * 256 + 1 * 16 = 4624.
        const QByteArray unit = memory.mid(page + (1 + l.index / 16) * 256 + (l.index % 16) * 16, 16);
        QCOMPARE(l.raw.left(bytes).toHex(), unit.left(bytes).toHex());
    }
    const QByteArray client = memory.mid(page, 8);
    QCOMPARE(s->header.value(BlockHeader::client), client);

    // Kept and written again: the files the download wrote.
    Archive archive;
    ARCHIVE_VERIFY(archive.open(simDir.filePath(QStringLiteral("surveys.sqlite"))));
    const auto stored = SurveyStore(archive).store(*s);
    ARCHIVE_VERIFY(stored);
    const auto back = SurveyStore(archive).load(stored->id);
    QVERIFY(back);
    const QString again = simDir.filePath(QStringLiteral("again"));
    QDir().mkpath(again);
    const QStringList written = writtenExportFiles(*back, again, &error);
    QCOMPARE(written.size(), 3);
    // Files are compared by position, so writtenExportFiles must return them in the same order as
    // the download report.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(fileBytes(written[i]), fileBytes(report.files[i]));
}

QTEST_GUILESS_MAIN(ImportDownloadTest)
#include "tst_import_download.moc"
