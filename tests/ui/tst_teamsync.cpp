// The team archive row of the "Surveys" window with real widgets, against a
// throw-away PostgreSQL server: the address chosen (never with a password),
// the count of surveys not sent yet, "Sync with team archive" and its result.

#include "archiveresults.h"
#include "pgcluster.h"
#include "recordingoperator.h"

#include "../archive/surveymaker.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "ui/surveyswindow.h"
#include "ui/teamsyncbar.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

class TeamSyncTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void syncFromTheWindow();

private:
    PgCluster m_server;
};

void TeamSyncTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
}

void TeamSyncTest::syncFromTheWindow()
{
    QTemporaryDir dir;
    const QString uri = m_server.createDatabase(QStringLiteral("office"));
    QVERIFY2(!uri.isEmpty(), qPrintable(m_server.error()));
    {
        // A survey only the server has.
        Archive server;
        ARCHIVE_VERIFY(server.open(uri));
        QVERIFY(SurveyStore(server).store(makeSurvey({.tube = "I-09", .seed = 9})));
    }
    Archive archive;
    ARCHIVE_VERIFY(archive.open(dir.filePath(QStringLiteral("surveys.sqlite"))));
    for (int seed : {1, 2, 3})
        QVERIFY(SurveyStore(archive).store(makeSurvey({.seed = seed})));

    RecordingOperator op;
    SurveysWindow window(archive, op);
    TeamSyncBar *bar = window.teamSyncBar();
    QVERIFY(bar);
    QStringList saved;
    bar->loadAddress = [] { return QString(); };
    bar->saveAddress = [&](const QString &a) { saved << a; };
    window.show();
    auto *choose = window.findChild<QPushButton *>(QStringLiteral("teamArchiveButton"));
    auto *sync = window.findChild<QPushButton *>(QStringLiteral("syncButton"));
    auto *unsent = window.findChild<QLabel *>(QStringLiteral("unsentLabel"));
    auto *where = window.findChild<QLabel *>(QStringLiteral("teamArchiveLabel"));
    QVERIFY(choose && sync && unsent && where);
    QCOMPARE(choose->text(), QStringLiteral("Team archive\u2026"));
    QCOMPARE(sync->text(), QStringLiteral("Sync with team archive"));
    QVERIFY(!sync->isEnabled());

    // A password in the address is refused and not kept.
    QString typed = QStringLiteral("postgresql://ann:s3cret@office/surveys");
    bar->chooseAddress = [&](const QString &) { return typed; };
    choose->click();
    QCOMPARE(op.alerts.size(), 1);
    QVERIFY2(op.alerts[0].contains(QStringLiteral("~/.pgpass")), qPrintable(op.alerts[0]));
    QVERIFY(!op.alerts[0].contains(QStringLiteral("s3cret")));
    QVERIFY(saved.isEmpty());
    QVERIFY(!sync->isEnabled());

    typed = uri;
    choose->click();
    QCOMPARE(saved, QStringList{uri});
    QVERIFY(sync->isEnabled());
    QCOMPARE(unsent->text(), QStringLiteral("3 surveys not yet sent"));

    sync->click();
    QTRY_VERIFY_WITH_TIMEOUT(!bar->syncing(), 60000);
    QVERIFY2(op.alerts.size() == 1, qPrintable(op.alerts.join(u'\n')));
    auto *result = window.findChild<QLabel *>(QStringLiteral("syncResultLabel"));
    QVERIFY(result);
    QCOMPARE(result->text(), QStringLiteral("Last sync: sent 3 surveys, received 1, 0 already on both"));
    QCOMPARE(unsent->text(), QStringLiteral("0 surveys not yet sent"));
    // The survey received is in the list.
    QCOMPARE(window.findChild<QTableView *>(QStringLiteral("surveysGrid"))->model()->rowCount(), 4);
    QCOMPARE(SurveyStore(archive).count().value_or(-1), 4);

    // A server that is not there: named, nothing lost.
    bar->setAddress(QStringLiteral("postgresql:///office?host=%1").arg(dir.path()));
    sync->click();
    QTRY_VERIFY_WITH_TIMEOUT(!bar->syncing(), 60000);
    QCOMPARE(op.alerts.size(), 2);
    QVERIFY2(op.alerts[1].contains(QStringLiteral("cannot be reached")), qPrintable(op.alerts[1]));
    QCOMPARE(SurveyStore(archive).count().value_or(-1), 4);
}

QTEST_MAIN(TeamSyncTest)
#include "tst_teamsync.moc"
