// The message boxes of the "Surveys" window opened from the main window, with
// real widgets: a box raised there belongs to that window (it comes up over
// it, not over the main window), and an address the operator typed and that
// was refused comes back in the next "Team archive…" to be put right, its
// password shown as "***" only.

#include "modal.h"
#include "testwindow.h"

#include "ui/mainwindow.h"
#include "ui/surveyswindow.h"
#include "ui/teamsyncbar.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QDir>
#include <QScreen>
#include <QTest>

namespace {

// With MARVOLEX_SCREENSHOTS=FOLDER (under a real display, e.g. Xvfb) the
// screen is saved there as NAME.png.
void screenshot(const char *name)
{
    const QString folder = qEnvironmentVariable("MARVOLEX_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(300); // the window system draws what was just mapped
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

} // namespace

class SurveysBoxesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void boxesBelongToTheSurveysWindow();

private:
    QTemporaryDir m_dir;
};

void SurveysBoxesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The settings of the test's own, never the user's.
    qputenv("HOME", m_dir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
}

void SurveysBoxesTest::boxesBelongToTheSurveysWindow()
{
    MainWindow w(testWindowOptions(m_dir.path()));
    QVERIFY(shownOnScreen(w));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("CommandSurveys")), Qt::LeftButton);
    SurveysWindow *surveys = w.surveysWindow();
    QVERIFY(surveys);
    TeamSyncBar *bar = surveys->teamSyncBar();
    QStringList saved;
    bar->loadAddress = [] { return QString(); };
    bar->saveAddress = [&](const QString &a) { saved << a; };
    QTRY_VERIFY(surveys->isVisible());

    // Each box: its text and the window it belongs to.
    ModalAnswerer answerer;
    QList<QWidget *> owners;
    answerer.onBox = [&] {
        owners << QApplication::activeModalWidget()->parentWidget();
        screenshot(owners.size() == 1 ? "surveys-password-box" : owners.size() == 2 ? "surveys-not-an-address-box"
                                                                                   : "surveys-sync-stopped-box");
    };

    // "Team archive…" with a password in the address, then with no address at all.
    QStringList offered;
    QStringList typed{QStringLiteral("postgresql://bob:secret@office/marvolex"),
                      QStringLiteral("ofice/marvolex bob:secret@x"), QString()};
    bar->chooseAddress = [&](const QString &current) {
        offered << current;
        return typed.takeFirst();
    };
    auto *choose = surveys->findChild<QPushButton *>(QStringLiteral("teamArchiveButton"));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(choose, Qt::LeftButton);
    QCOMPARE(answerer.texts.size(), 2);
    QVERIFY2(answerer.texts[0].contains(QStringLiteral("postgresql://bob:***@office/marvolex")),
             qPrintable(answerer.texts[0]));
    QVERIFY2(answerer.texts[1].contains(QStringLiteral("not a team archive address")), qPrintable(answerer.texts[1]));
    for (const QString &t : answerer.texts)
        QVERIFY2(!t.contains(QStringLiteral("secret")), qPrintable(t));
    QCOMPARE(owners, (QList<QWidget *>{surveys, surveys}));
    // What was typed comes back, its password masked; nothing was kept.
    QCOMPARE(offered, (QStringList{QString(), QStringLiteral("postgresql://bob:***@office/marvolex"),
                                   QStringLiteral("ofice/marvolex bob:***@x")}));
    QVERIFY(saved.isEmpty());

    // "Sync" with the server stopped: said over the Surveys window; the
    // address stays.
    const QString stopped = QStringLiteral("postgresql:///office?host=%1").arg(m_dir.path());
    typed = QStringList{stopped};
    QTest::mouseClick(choose, Qt::LeftButton);
    QCOMPARE(saved, QStringList{stopped});
    QTest::mouseClick(surveys->findChild<QPushButton *>(QStringLiteral("syncButton")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(answerer.texts.size() == 3 && !bar->syncing(), 30000);
    QVERIFY2(answerer.texts[2].contains(QStringLiteral("cannot be reached")), qPrintable(answerer.texts[2]));
    QCOMPARE(owners.size(), 3);
    QCOMPARE(owners[2], surveys);
    QCOMPARE(bar->address(), stopped);
    QVERIFY(surveys->isVisible());
}

QTEST_MAIN(SurveysBoxesTest)
#include "tst_surveysboxes.moc"
