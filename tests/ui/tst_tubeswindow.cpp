// The "Tubes" window with real widgets on an archive of its own: worst
// first, sorted by any column and the sort kept for the next window, found
// by client, site or tube, drawn again after the archive changed, the Tube
// window on a double click, "Publish…" writing the site, "Alerts…" keeping
// the command, and the Surveys window's "Tubes…".

#include "archiveresults.h"
#include "recordingoperator.h"

#include "../archive/surveymaker.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"
#include "archive/statealerts.h"
#include "ui/surveyswindow.h"
#include "ui/tubeswindow.h"
#include "ui/tubewindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

class TubesWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void worstFirstAndSortKept();
    void filterAndRefresh();
    void doubleClickOpensTheTube();
    void publishWritesTheSite();
    void alertsKeepTheCommand();
    void openedFromTheSurveysWindow();

private:
    QStringList order(TubesWindow &w)
    {
        QStringList tubes;
        for (int i = 0; i < w.rowCount(); ++i)
            tubes << w.tubeAt(i);
        return tubes;
    }
    QTemporaryDir m_config;
    QTemporaryDir m_dir;
    Archive m_archive;
    RecordingOperator m_op;
};

void TubesWindowTest::initTestCase()
{
    QVERIFY(m_config.isValid() && m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    ARCHIVE_VERIFY(m_archive.open(m_dir.filePath(QStringLiteral("surveys.sqlite"))));
    int seed = 1;
    for (const QByteArray tube : {"I-07", "I-08", "B-3 "})
        for (const QByteArray date : {"100524", "200524"})
            QVERIFY(SurveyStore(m_archive).store(makeSurvey({.tube = tube, .date = date, .seed = seed++})));
    QVERIFY(TubeSettingsStore(m_archive).setTubeSettings({QStringLiteral("ACME SP "), QStringLiteral("NORTHDAM"), QStringLiteral("I-08")},
                                      {{QStringLiteral("alarm"), QStringLiteral("1")}}));
    QVERIFY(TubeSettingsStore(m_archive).setTubeSettings({QStringLiteral("ACME SP "), QStringLiteral("NORTHDAM"), QStringLiteral("B-3 ")},
                                      {{QStringLiteral("alert"), QStringLiteral("1")}}));
}

void TubesWindowTest::worstFirstAndSortKept()
{
    {
        TubesWindow w(m_archive, &m_op);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(order(w), (QStringList{"I-08", "B-3", "I-07"}));
        const QModelIndex state = w.grid()->model()->index(0, 0);
        QCOMPARE(state.data().toString(), QStringLiteral("alarm"));
        QVERIFY(state.data(Qt::BackgroundRole).isValid());
        // A click on the "Tube" column's header: by tube.
        QHeaderView *header = w.grid()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(3) + header->sectionSize(3) / 2, header->height() / 2));
        const QStringList byTube = order(w);
        QVERIFY2(byTube == (QStringList{"B-3", "I-07", "I-08"}) || byTube == (QStringList{"I-08", "I-07", "B-3"}),
                 qPrintable(byTube.join(u',')));
    }
    TubesWindow again(m_archive, &m_op);
    QCOMPARE(again.grid()->horizontalHeader()->sortIndicatorSection(), 3);
    const QStringList kept = order(again);
    QVERIFY2(kept == (QStringList{"B-3", "I-07", "I-08"}) || kept == (QStringList{"I-08", "I-07", "B-3"}),
             qPrintable(kept.join(u',')));
    again.grid()->sortByColumn(0, Qt::DescendingOrder);
}

void TubesWindowTest::filterAndRefresh()
{
    TubesWindow w(m_archive, &m_op);
    w.findChild<QLineEdit *>(QStringLiteral("tubesFilter"))->setText(QStringLiteral("i-0"));
    QCOMPARE(order(w), (QStringList{"I-08", "I-07"}));
    // A survey of a new tube comes in; the window is told.
    QVERIFY(SurveyStore(m_archive).store(makeSurvey({.tube = "I-09", .seed = 40})));
    w.refresh();
    QCOMPARE(order(w), (QStringList{"I-08", "I-07", "I-09"}));
    QCOMPARE(w.grid()->model()->index(2, 4).data().toString(), QStringLiteral("1"));
}

void TubesWindowTest::doubleClickOpensTheTube()
{
    TubesWindow w(m_archive, &m_op);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect cell = w.grid()->visualRect(w.grid()->model()->index(0, 3));
    // A double click is a press and release, then the second press.
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    TubeWindow *tube = w.findChild<TubeWindow *>();
    QVERIFY(tube);
    QCOMPARE(tube->history().surveys.size(), 2);
    QCOMPARE(tube->history().settings.alarm, std::optional<double>(1));
}

void TubesWindowTest::publishWritesTheSite()
{
    TubesWindow w(m_archive, &m_op);
    const QString site = m_dir.filePath(QStringLiteral("www"));
    w.choosePublishFolder = [site] { return site; };
    QSignalSpy published(&w, &TubesWindow::published);
    w.findChild<QPushButton *>(QStringLiteral("publishButton"))->click();
    QVERIFY(w.publishing());
    QVERIFY(published.wait(120000));
    QCOMPARE(published.first().at(0).toBool(), true);
    QVERIFY2(published.first().at(1).toString().startsWith(QStringLiteral("Published 4 tubes into ")),
             qPrintable(published.first().at(1).toString()));
    QVERIFY(QFileInfo::exists(site + QStringLiteral("/index.html")));
    QVERIFY(!w.findChild<QProgressBar *>(QStringLiteral("publishProgress"))->isVisible());

    // A folder of someone else's: refused, said, left as it is.
    const QString foreign = m_dir.filePath(QStringLiteral("foreign"));
    QVERIFY(QDir().mkpath(foreign + QStringLiteral("/keep")));
    w.choosePublishFolder = [foreign] { return foreign; };
    published.clear();
    m_op.alerts.clear();
    w.findChild<QPushButton *>(QStringLiteral("publishButton"))->click();
    QCOMPARE(published.size(), 1);
    QCOMPARE(published.first().at(0).toBool(), false);
    QCOMPARE(m_op.alerts.size(), 1);
    QCOMPARE(QDir(foreign).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("keep")});
}

void TubesWindowTest::alertsKeepTheCommand()
{
    TubesWindow w(m_archive, &m_op);
    QString shown;
    w.askAlertCommand = [&shown](const QString &current) {
        shown = current;
        return std::optional<QString>(QStringLiteral("mail -s \"$MARVOLEX_TUBE\" team@example.com"));
    };
    w.findChild<QPushButton *>(QStringLiteral("alertsButton"))->click();
    QCOMPARE(storedAlertCommand(), QStringLiteral("mail -s \"$MARVOLEX_TUBE\" team@example.com"));
    w.askAlertCommand = [&shown](const QString &current) {
        shown = current;
        return std::optional<QString>();
    };
    w.findChild<QPushButton *>(QStringLiteral("alertsButton"))->click(); // Cancel changes nothing
    QCOMPARE(shown, QStringLiteral("mail -s \"$MARVOLEX_TUBE\" team@example.com"));
    QCOMPARE(storedAlertCommand(), shown);
}

void TubesWindowTest::openedFromTheSurveysWindow()
{
    SurveysWindow surveys(m_archive, m_op);
    surveys.findChild<QPushButton *>(QStringLiteral("tubesButton"))->click();
    TubesWindow *tubes = surveys.findChild<TubesWindow *>();
    QVERIFY(tubes);
    QVERIFY(tubes->isVisible());
    const int before = tubes->rowCount();
    QVERIFY(SurveyStore(m_archive).store(makeSurvey({.tube = "Z-1", .seed = 50})));
    surveys.refresh(); // as after a download or a sync
    QCOMPARE(tubes->rowCount(), before + 1);
}

QTEST_MAIN(TubesWindowTest)
#include "tst_tubeswindow.moc"
