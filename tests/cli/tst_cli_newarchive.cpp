// Two marvolex-cli processes keeping surveys in the same new archive at the
// same moment: the second waits for the first to create it, as for any
// write, and both surveys are kept.

#include "archiveresults.h"
#include "clirun.h"

#include <QDir>

#include "../archive/surveymaker.h"

#include "exportfiles.h"
#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/exportsurvey.h"

class CliNewArchiveTest : public QObject
{
    Q_OBJECT

private slots:
    void twoProgramsCreateOneArchive();
};

void CliNewArchiveTest::twoProgramsCreateOneArchive()
{
    QTemporaryDir dir;
    QString error;
    // Two export sets made from seeds 1 and 2, in set1 and set2; each process imports its own set,
    // so two distinct surveys are expected in the archive.
    for (int k : {1, 2}) {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("set%1").arg(k)));
        QVERIFY2(!writtenExportFiles(makeSurvey({.seed = k}), dir.filePath(QStringLiteral("set%1").arg(k)), &error)
                      .isEmpty(),
                 qPrintable(error));
    }
    // Each round uses its own path, new<round>/surveys.sqlite, which no earlier round has made, so
    // the race to create the archive is run thirty times.
    for (int round = 0; round < 30; ++round) {
        const QString archive = dir.filePath(QStringLiteral("new%1/surveys.sqlite").arg(round));
        QProcess programs[2];
        for (int k : {0, 1}) {
            programs[k].setProgram(QStringLiteral(MARVOLEX_CLI_PATH));
            programs[k].setArguments({QStringLiteral("-q"), QStringLiteral("--archive"), archive, QStringLiteral("import"),
                                      dir.filePath(QStringLiteral("set%1").arg(k + 1))});
            // The child gets SIGKILL if the test process dies, so a hung import cannot outlive the
            // test.
            programs[k].setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        }
        // Both are started before either is waited for, so both reach the missing archive at about
        // the same time.
        programs[0].start();
        programs[1].start();
        for (QProcess &p : programs) {
            QVERIFY(p.waitForFinished(60000));
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                     qPrintable(QStringLiteral("round %1: %2").arg(round).arg(QString::fromLocal8Bit(p.readAllStandardError()))));
        }
        Archive a;
        ARCHIVE_VERIFY(a.open(archive));
        // A failed count becomes -1, which can never equal 2.
        QCOMPARE(SurveyStore(a).count().value_or(-1), 2);
    }
}

QTEST_GUILESS_MAIN(CliNewArchiveTest)
#include "tst_cli_newarchive.moc"
