// Closing the main window in the middle of a download asks first; "No" lets
// the download go on, "Yes" ends the program: the exchange stops at its next
// wait, the port is closed, and the files of the earlier download stay as
// they were.

#include "modal.h"
#include "simprocess.h"
#include "testwindow.h"

#include "form/manager.h"
#include "form/downloadform.h"
#include "ui/mainwindow.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class CloseWhileBusyTest : public QObject
{
    Q_OBJECT

private slots:
    // "No" first: once the window has closed, the event loops end for good.
    void answeringNoLetsTheDownloadFinish();
    void closingDuringADownload();
};

namespace {
const QString question = QStringLiteral("An exchange with the unit is running. Stop it and close?");
}

void CloseWhileBusyTest::answeringNoLetsTheDownloadFinish()
{
    QTemporaryDir dir;
    SimProcess sim;
    QVERIFY2(sim.start(), "the simulator did not start");
    MainWindow window(testWindowOptions(dir.path(), sim.device()));
    QVERIFY(shownOnScreen(window));
    Manager &m = window.manager();
    readyToDownload(m, dir.filePath("out"), "03");

    ModalAnswerer answers(QMessageBox::No);
    bool asked = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, &window, [&] {
        if (!asked && sim.notes().contains("read 02100")) {
            asked = true;
            window.close();
        }
    });
    watch.start(20);
    const DownloadReport report = downloadData(m);
    watch.stop();
    QVERIFY(asked);
    QCOMPARE(answers.texts, QStringList{question});
    QCOMPARE(answers.icons.value(0), QMessageBox::Question);
    QCOMPARE(report.outcome, Outcome::Done);
    QCOMPARE(report.files.size(), 3);
    QVERIFY(window.isVisible());
    QVERIFY(!m.running());
}

void CloseWhileBusyTest::closingDuringADownload()
{
    QTemporaryDir dir;
    SimProcess sim({"--pace"});
    QVERIFY2(sim.start(), "the simulator did not start");

    MainWindow window(testWindowOptions(dir.path(), sim.device()));
    QVERIFY(shownOnScreen(window));
    Manager &m = window.manager();
    const QString out = dir.filePath("out");
    readyToDownload(m, out, "02");

    // An earlier download of the same survey, as the operator left it.
    const QString table = QDir(out).filePath("ACME SP -NORTHDAM-I-07-01-num.dat");
    {
        QFile f(table);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("EARLIER SURVEY");
    }

    // The operator closes the window once the readings are under way: the
    // click arrives during one of the download's waits, and he says "Yes".
    ModalAnswerer answers(QMessageBox::Yes);
    bool closed = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, &window, [&] {
        if (!closed && sim.notes().contains("read 01100")) {
            closed = true;
            window.close();
        }
    });
    watch.start(50);
    const DownloadReport report = downloadData(m);
    watch.stop();
    QVERIFY(closed);
    QCOMPARE(answers.texts, QStringList{question});

    QCOMPARE(report.outcome, Outcome::NotConnected);
    QVERIFY(QTest::qWaitFor([&] { return sim.notes().contains("port closed"); }, 3000));
    QVERIFY(!m.running());
    QFile f(table);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("EARLIER SURVEY"));
    for (const QString &name : QDir(out).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(name == QFileInfo(table).fileName(), qPrintable(name)); // nothing half-written left
}

QTEST_MAIN(CloseWhileBusyTest)
#include "tst_closewhilebusy.moc"
