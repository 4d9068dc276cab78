// A download in the window through the simulated unit, of a survey with a
// spiked reading and a line the unit garbles: the verdict under "Ok" and the
// "Survey" window that "Show survey" opens name both.

#include "../survey/craftedmemory.h"
#include "modal.h"
#include "simprocess.h"

#include "form/manager.h"
#include "ui/depthchart.h"
#include "ui/mainwindow.h"
#include "ui/surveyview.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

class SurveyDownloadTest : public QObject
{
    Q_OBJECT
private slots:
    void verdictAndShowSurvey();
};

void SurveyDownloadTest::verdictAndShowSurvey()
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    const QString image = home.filePath(QStringLiteral("memory.bin"));
    QVERIFY(crafted::writeMemory(image));
    SimProcess sim({QStringLiteral("--memory"), image, QStringLiteral("--bad-hex"), crafted::badHexLine});
    QVERIFY2(sim.start(), "the simulator did not start");

    MainWindow::Options o;
    o.ports.map(1, sim.device());
    o.headerFilePath = home.filePath(QStringLiteral("intestazione"));
    MainWindow window(o);
    // The logical size of a 1366x768 screen at display scale 2, less the
    // window manager's frame and panel.
    window.resize(683, 340);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QTabBar *>(QStringLiteral("TabStrip1"))->setCurrentIndex(1);
    Manager &m = window.manager();
    auto *verdictLabel = window.findChild<QLabel *>(QStringLiteral("downloadVerdict"));
    auto *show = window.findChild<QPushButton *>(QStringLiteral("showSurvey"));
    QVERIFY(verdictLabel && show);
    QVERIFY(show->isHidden());
    QCOMPARE(verdictLabel->text(), QString());

    m.downloadFolder = home.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(m.downloadFolder));
    m.setDownloadEnabled(true);
    window.box(EditorField::downloadBlock)->setText(QStringLiteral("02"));
    m.setField(EditorField::downloadBlock, QStringLiteral("02"));
    ModalAnswerer boxes; // the message about the skipped line
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("command3d1")), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !m.running(); }, 120000));

    const QString expected = QStringLiteral(
        "Block 02: 239 lines, 3 flags (missing at 125.0 m; cut short: 30.0 m to 0.5 m not in the survey; "
        "spike at 37.5 m S1 (+12000))");
    QTRY_COMPARE(verdictLabel->text(), expected);
    QVERIFY(!show->isHidden());
    // In view without scrolling by hand, however small the window.
    auto *page = window.findChild<QScrollArea *>(QStringLiteral("Frame2Scroll"));
    QVERIFY(page);
    for (QWidget *w : {static_cast<QWidget *>(verdictLabel), static_cast<QWidget *>(show)}) {
        const QRect r(w->mapTo(page->viewport(), QPoint(0, 0)), w->size());
        QVERIFY2(page->viewport()->rect().contains(r), qPrintable(w->objectName()));
    }
    if (const QString shot = qEnvironmentVariable("FOLD_SHOT"); !shot.isEmpty())
        window.grab().save(shot);

    QTest::mouseClick(show, Qt::LeftButton);
    SurveyView *view = nullptr;
    QTRY_VERIFY((view = window.findChild<SurveyView *>()) != nullptr);
    QVERIFY(view->isWindow());
    QCOMPARE(view->windowTitle(), QStringLiteral("Survey"));
    auto *list = view->findChild<QListWidget *>(QStringLiteral("qualityList"));
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    QCOMPARE(shown, (QStringList{QStringLiteral("missing at 125.0 m"),
                                 QStringLiteral("cut short: 30.0 m to 0.5 m not in the survey"),
                                 QStringLiteral("spike at 37.5 m S1 (+12000)")}));
    QCOMPARE(view->findChild<QLabel *>(QStringLiteral("verdict"))->text(), expected);
    if (const QString shot = qEnvironmentVariable("SURVEYVIEW_SHOT"); !shot.isEmpty()) {
        view->resize(1000, 680);
        view->grab().save(shot);
    }
    view->close();

    // Another block number: the verdict and "Show survey" of block 02 go.
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("Command2")), Qt::LeftButton);
    QCOMPARE(window.box(EditorField::downloadBlock)->text(), QStringLiteral("01"));
    QCOMPARE(verdictLabel->text(), QString());
    QVERIFY(show->isHidden());
}

QTEST_MAIN(SurveyDownloadTest)
#include "tst_surveydownload.moc"
