// The download as the operator runs it in the window: "Folder", its "Ok",
// the block number with "+", then "Ok" of the "Download Data" tab.

#include "expectedfiles.h"
#include "modal.h"
#include "simprocess.h"

#include "form/manager.h"
#include "link/port.h"
#include "ui/folderwindow.h"
#include "ui/mainwindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

// Runs one download through the main window against a simulated unit, checking what the "Download
// Data" tab shows while it runs and which files land in the chosen folder.
class DownloadWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void folderThenDownload_data();
    void folderThenDownload();
};

// Each row gives extra simulator arguments and the reading lines the expected files must treat as
// unread; an empty set means no message box may appear.
void DownloadWindowTest::folderThenDownload_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QSet<int>>("unreadLines");
    QTest::newRow("complete") << QStringList{} << QSet<int>{};
    QTest::newRow("one reading line not given") << QStringList{"--bad-hex", "03140"} << QSet<int>{4};
}

void DownloadWindowTest::folderThenDownload()
{
    QFETCH(QStringList, simArgs);
    QFETCH(QSet<int>, unreadLines);
    QTemporaryDir home;
    // Set before the window is built, so the start folder the "Folder" form offers is home/dati
    // and every file the run writes stays inside the temporary folder.
    qputenv("HOME", home.path().toLocal8Bit());
    const QString imagePath = home.filePath("memory");
    // The memory image is read back later with fileBytes, so the expected file contents are
    // derived from what the simulator really held.
    SimProcess sim(simArgs + QStringList{"--memory", imagePath});
    QVERIFY2(sim.start(), "the simulator did not start");

    MainWindow::Options o;
    // Port 1 of the window reaches the simulator's device, so the download talks to the simulated
    // unit.
    o.ports.map(1, sim.device());
    o.headerFilePath = home.filePath("intestazione");
    MainWindow window(o);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Manager &m = window.manager();
    auto *ok = window.findChild<QPushButton *>(QStringLiteral("command3d1"));
    auto *progress = window.findChild<QProgressBar *>(QStringLiteral("downloadProgress"));
    auto *busy = window.findChild<QLabel *>(QStringLiteral("Label34"));
    QVERIFY(ok && progress && busy);
    // "Ok" of the tab stays off until a download folder is chosen; the check after the folder's
    // "Ok" proves it comes on.
    QVERIFY(!ok->isEnabled());

    // "Folder", then its "Ok" at once: the start folder "dati" in the home folder.
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("Command10")), Qt::LeftButton);
    auto *form = window.findChild<FolderWindow *>(QStringLiteral("Form6"));
    QVERIFY(form);
    const QString folder = QDir(home.path()).filePath("dati");
    QVERIFY(QFileInfo(folder).isDir());
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("command3d1")), Qt::LeftButton);
    QCOMPARE(m.downloadFolder, folder);
    QVERIFY(ok->isEnabled());

    // The "Download Data" tab; block 4 with "+".
    window.findChild<QTabBar *>(QStringLiteral("TabStrip1"))->setCurrentIndex(1);
    // Three presses of "+" from the starting block 1 reach block 4, shown as "04".
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(window.box(EditorField::downloadBlock)->text(), QStringLiteral("04"));

    // What the tab shows while the download runs.
    int samples = 0, okOn = 0, busyOff = 0;
    QSet<QString> fileNames;
    int highest = 0;
    QTimer sampler;
    // Each sample counts only while the manager runs and no modal box is open, so the error box at
    // the end cannot make a hidden caption count against busyOff.
    connect(&sampler, &QTimer::timeout, this, [&] {
        // (The message about missing lines comes after the busy caption is gone.)
        if (!m.running() || QApplication::activeModalWidget())
            return;
        ++samples;
        // okOn must stay 0: "Ok" may never be pressable during the run.
        okOn += ok->isEnabled();
        // The caption stays up at least while the unit is being read.
        busyOff += m.unit.port().isOpen() && !busy->isVisible();
        // Every name Text1 showed is kept, because the table file name is only visible for part of
        // the run.
        fileNames << window.findChild<QLineEdit *>(QStringLiteral("Text1"))->text();
        if (progress->isVisible()) {
            // The bar's range is fixed at a maximum of 101 in every sample; highest only has to
            // rise above 0.
            QCOMPARE(progress->maximum(), 101);
            highest = qMax(highest, progress->value());
        }
    });
    sampler.start(5);
    // Built before the click, so the text and icon of each box shown during the download end up in
    // boxes.texts and boxes.icons.
    ModalAnswerer boxes;
    QTest::mouseClick(ok, Qt::LeftButton);
    // Fails the test if the manager still runs after 60 seconds.
    QVERIFY(QTest::qWaitFor([&] { return !m.running(); }, 60000));
    sampler.stop();

    QVERIFY(samples > 0);
    QCOMPARE(okOn, 0);
    QCOMPARE(busyOff, 0);
    QVERIFY(highest > 0);
    const KnownSurvey survey = startSurvey(4);
    // The header, table and working files expected for block 4, with the given reading lines left
    // out; stem starts the names of the first two files.
    const ExpectedFiles expected = expectedFiles(fileBytes(imagePath), survey, {}, unreadLines);
    const QString table = QDir(folder).filePath(expected.stem + "num.dat");
    QVERIFY2(fileNames.contains(QDir::toNativeSeparators(table)), qPrintable(QStringList(fileNames.values()).join(u'|')));

    // Afterwards: "Ok" on, progress and busy caption gone, Text1 clear, the files in the folder.
    QVERIFY(ok->isEnabled());
    QVERIFY(!progress->isVisible());
    QVERIFY(!busy->isVisible());
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("Text1"))->text(), QString());
    // The folder must hold exactly these three files and nothing else.
    QCOMPARE(folderContents(folder),
             (QMap<QString, QByteArray>{{expected.stem + "dat.dat", expected.header},
                                        {expected.stem + "num.dat", expected.table},
                                        {"datiram.dat", expected.working}}));
    if (unreadLines.isEmpty()) {
        QCOMPARE(boxes.texts, QStringList());
    } else {
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Critical});
        QVERIFY2(boxes.texts[0].contains("0 of 10 header lines and 1 of 101 reading lines"),
                 qPrintable(boxes.texts[0]));
    }
}

QTEST_MAIN(DownloadWindowTest)
#include "tst_download_window.moc"
