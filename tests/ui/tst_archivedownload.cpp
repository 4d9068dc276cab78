// A download in the window goes into the archive: once, complete or not; an
// archive that cannot take it leaves the export files written and says so.

#include "modal.h"
#include "simprocess.h"
#include "testwindow.h"

#include "../archive/surveymaker.h"

#include "exportfiles.h"
#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"
#include "archive/exportsurvey.h"
#include "ui/statusline.h"
#include "form/manager.h"
#include "ui/mainwindow.h"
#include "ui/surveyswindow.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class ArchiveDownloadTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void downloadsAreKeptOnce_data();
    void downloadsAreKeptOnce();
    void unusableArchiveStillWritesTheFiles();
    void verdictGivesTheTubeState();
    void replacedFilesOfAnotherSurveyAreNamed();

private:
    // Runs "Ok" of the download tab for `block`, answering every message box.
    QStringList download(MainWindow &w, int block);
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

void ArchiveDownloadTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->filePath(QStringLiteral("dati"));
    QVERIFY(QDir().mkpath(m_folder));
}

QStringList ArchiveDownloadTest::download(MainWindow &w, int block)
{
    Manager &m = w.manager();
    readyToDownload(m, m_folder, QStringLiteral("%1").arg(block, 2, 10, QLatin1Char('0')));
    ModalAnswerer boxes;
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("command3d1")), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !m.running(); }, 60000))
        qWarning("the download did not end");
    return boxes.texts;
}

void ArchiveDownloadTest::downloadsAreKeptOnce_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<bool>("complete");
    QTest::newRow("complete") << QStringList{} << true;
    QTest::newRow("one reading line not given") << QStringList{"--bad-hex", "02140"} << false;
}

void ArchiveDownloadTest::downloadsAreKeptOnce()
{
    QFETCH(QStringList, simArgs);
    QFETCH(bool, complete);
    SimProcess sim(simArgs);
    QVERIFY2(sim.start(), "the simulator did not start");
    MainWindow w(testWindowOptions(m_dir->path(), sim.device()));
    w.show();
    // The Surveys window open meanwhile shows the new survey.
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("CommandSurveys")), Qt::LeftButton);
    QTRY_VERIFY(w.surveysWindow());
    QAbstractItemModel *grid = w.surveysWindow()->findChild<QTableView *>()->model();
    QCOMPARE(grid->rowCount(), 0);

    const QStringList messages = download(w, 3);
    QCOMPARE(messages.isEmpty(), complete);
    for (const QString &text : messages)
        QVERIFY2(!text.contains(QStringLiteral("not archived")), qPrintable(text));
    QCOMPARE(SurveyStore(w.archive()).count().value_or(-1), 1);
    QCOMPARE(grid->rowCount(), 1);
    const qint64 id = grid->index(0, 0).data().toLongLong();
    const auto s = SurveyStore(w.archive()).load(id);
    QVERIFY(s);
    QCOMPARE(s->block, 3);
    QCOMPARE(s->complete(), complete);
    QCOMPARE(s->linesExpected, 51);
    // What the archive keeps makes the files the download wrote.
    const QString stem = QDir(m_folder).filePath(s->stem());
    QCOMPARE(bytesOf(stem + QStringLiteral("dat.dat")), s->surveyHeaderBytes());
    if (complete) {
        QCOMPARE(bytesOf(stem + QStringLiteral("num.dat")), s->readingsTableBytes());
        QCOMPARE(bytesOf(QDir(m_folder).filePath(QStringLiteral("datiram.dat"))), s->workingFileBytes());
    }

    // The same survey again (the same line missing the same way): one
    // entry, two downloads.
    download(w, 3);
    QCOMPARE(SurveyStore(w.archive()).count().value_or(-1), 1);
    QCOMPARE(SurveyStore(w.archive()).entry(id)->downloads, 2);
    QCOMPARE(grid->rowCount(), 1);
}

void ArchiveDownloadTest::unusableArchiveStillWritesTheFiles()
{
    SimProcess sim;
    QVERIFY2(sim.start(), "the simulator did not start");
    const QString notAnArchive = m_dir->filePath(QStringLiteral("surveys.sqlite"));
    {
        QFile f(notAnArchive);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not an archive\n");
    }
    MainWindow::Options o = testWindowOptions(m_dir->path(), sim.device());
    o.archivePath = notAnArchive;
    MainWindow w(o);
    w.show();
    const QStringList messages = download(w, 3);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(QStringLiteral("Attention: the survey was not archived: ")
                                    + QDir::toNativeSeparators(notAnArchive) + QStringLiteral(": ")),
             qPrintable(messages[0]));
    QCOMPARE(QDir(m_folder).entryList(QDir::Files).size(), 3);
    QCOMPARE(bytesOf(notAnArchive), QByteArray("not an archive\n"));
}

// With a baseline and a level set, the line after a download ends with the
// tube's state; without them it is the line of before. The simulator's
// tube: survey 3 has moved 2.4 mm on A and 1.0 mm on B at 12.5 m.
void ArchiveDownloadTest::verdictGivesTheTubeState()
{
    SimProcess sim({QStringLiteral("--tube-series"), QStringLiteral("3"), QStringLiteral("--bias-shift-survey"),
                    QStringLiteral("0")});
    QVERIFY2(sim.start(), "the simulator did not start");
    MainWindow w(testWindowOptions(m_dir->path(), sim.device()));
    w.show();
    auto *verdict = w.findChild<QLabel *>(QStringLiteral("downloadVerdict"));
    download(w, 1);
    QVERIFY2(verdict->text().startsWith(QStringLiteral("Block 01: 60 lines")), qPrintable(verdict->text()));
    QVERIFY(!verdict->text().contains(QStringLiteral("tube")));
    const qint64 first = SurveyStore(w.archive()).list().value().first().id;
    const TubeKey tube = TubeKey::of(*SurveyStore(w.archive()).load(first));
    QVERIFY(TubeSettingsStore(w.archive()).setTubeSettings(tube, {{QStringLiteral("k"), QStringLiteral("25000")},
                                               {QStringLiteral("alert"), QStringLiteral("2.5")}}));
    download(w, 3);
    QVERIFY(!verdict->text().contains(QStringLiteral("tube"))); // no baseline set
    QVERIFY(TubeSettingsStore(w.archive()).setBaseline(first));
    download(w, 3);
    QVERIFY2(verdict->text().startsWith(QStringLiteral("Block 03: 60 lines")), qPrintable(verdict->text()));
    QVERIFY2(verdict->text().endsWith(QStringLiteral("; tube T12: ALERT: 2.6 mm at 12.5 m (alert level 2.5 mm)")),
             qPrintable(verdict->text()));
}

void ArchiveDownloadTest::replacedFilesOfAnotherSurveyAreNamed()
{
    // Block 3 of the simulator is GEO LAB, PIER 12, T 12, readout 02 of
    // 14/05/24 09:15:00; the folder holds the files of the tube's survey of
    // 12/04/24 08:10, under the same names, never archived.
    Survey earlier = makeSurvey({.client = "GEO LAB ", .site = "PIER 12 ", .tube = "T 12", .date = "120424",
                                 .time = "081000", .seed = 5});
    earlier.header.fields[size_t(BlockHeader::Field::readoutNo)] = "02";
    QString error;
    QVERIFY(writtenExportFiles(earlier, m_folder, &error).size() == 3);
    SimProcess sim;
    QVERIFY2(sim.start(), "the simulator did not start");
    MainWindow w(testWindowOptions(m_dir->path(), sim.device()));
    w.show();
    download(w, 3);
    const QString said = QStringLiteral("replaced the files of the survey of 12/04/24 08:10, kept in the archive "
                                        "as survey 2");
    const QString status = w.findChild<StatusLine *>()->text();
    QVERIFY2(status.startsWith(QStringLiteral("Block 03 downloaded")) && status.endsWith(QStringLiteral("; ") + said),
             qPrintable(status));
    const QString verdict = w.findChild<QLabel *>(QStringLiteral("downloadVerdict"))->text();
    QVERIFY2(verdict.endsWith(u'\n' + said), qPrintable(verdict));
    // The earlier survey is in the archive, as its files held it.
    const auto kept = SurveyStore(w.archive()).load(2);
    QVERIFY(kept);
    QCOMPARE(kept->readingsTableBytes(), earlier.readingsTableBytes());
    QCOMPARE(SurveyStore(w.archive()).count().value_or(-1), 2);
}

QTEST_MAIN(ArchiveDownloadTest)
#include "tst_archivedownload.moc"
