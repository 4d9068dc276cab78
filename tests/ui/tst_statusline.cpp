// The status line at the bottom of the main window: one sentence for how each
// operation ended, beside the message boxes, with the simulated unit.

#include "modal.h"
#include "simprocess.h"
#include "testwindow.h"

#include "form/manager.h"
#include "ui/mainwindow.h"
#include "ui/statusline.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class StatusLineTest : public QObject
{
    Q_OBJECT

private slots:
    void oneSentencePerOperation_data();
    void oneSentencePerOperation();
    void notConnectedNamesTheOptionAndDevice();
    void downloadTellsLinesAndFolder();
};

namespace {

using BoxTexts = QList<QPair<EditorField, QString>>;

} // namespace

void StatusLineTest::oneSentencePerOperation_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<BoxTexts>("boxes");
    QTest::addColumn<bool>("ok");          // the answer to a confirmation
    QTest::addColumn<QString>("sentence"); // the status line starts so
    QTest::addColumn<QStringList>("messages");

    const BoxTexts clock{{EditorField::clockDay, "13"}, {EditorField::clockMonth, "05"}, {EditorField::clockYear, "24"},
                      {EditorField::clockHour, "10"}, {EditorField::clockMinute, "45"}, {EditorField::clockSecond, "07"}};
    BoxTexts badClock = clock;
    badClock[1].second = "13";
    QTest::newRow("Set Block") << "Command6" << BoxTexts{{EditorField::block, "03"}} << true
                               << "Block 03 header programmed" << QStringList{};
    QTest::newRow("Set Block cancelled") << "Command6" << BoxTexts{} << false
                                         << "Set Block cancelled" << QStringList{};
    QTest::newRow("Set All cancelled") << "sscommand6" << BoxTexts{} << false
                                       << "Set All cancelled" << QStringList{};
    QTest::newRow("Reset Block") << "Command7" << BoxTexts{{EditorField::block, "04"}} << true
                                 << "Block 04 reset" << QStringList{};
    QTest::newRow("Read Block") << "Command3" << BoxTexts{{EditorField::block, "02"}} << true
                                << "Block 02 header read" << QStringList{};
    QTest::newRow("Read Clock") << "ssCommand3" << BoxTexts{} << true
                                << "Clock read: 13/05/24 10:45:0" << QStringList{};
    QTest::newRow("Write Clock") << "ssCommand4" << clock << true
                                 << "Clock written: 13/05/24 10:45:07" << QStringList{};
    QTest::newRow("Write Clock refused") << "ssCommand4" << badClock << true
                                         << "Write Clock not done: invalid date"
                                         << QStringList{"Attention: Invalid date"};
    QTest::newRow("Write delay") << "Command6scrivi" << BoxTexts{{EditorField::delay, "5"}} << true
                                 << "Delay for automatic cycle written: 5" << QStringList{};
    QTest::newRow("Reset G/Z") << "Command13" << BoxTexts{} << true
                               << "Default zero and gain written to all 30 blocks" << QStringList{};
    QTest::newRow("Reset G/Z cancelled") << "Command13" << BoxTexts{} << false
                                         << "Reset G/Z cancelled" << QStringList{};
}

void StatusLineTest::oneSentencePerOperation()
{
    QFETCH(QString, button);
    QFETCH(BoxTexts, boxes);
    QFETCH(bool, ok);
    QFETCH(QString, sentence);
    QFETCH(QStringList, messages);

    QTemporaryDir dir;
    SimProcess sim({"--clock", "240513104507"});
    QVERIFY2(sim.start(), "the simulator did not start");
    MainWindow window(testWindowOptions(dir.path(), sim.device()));
    QVERIFY(shownOnScreen(window));
    QVERIFY(window.statusLine()->text().isEmpty());
    for (const auto &[b, t] : boxes)
        window.manager().setField(b, t);
    // The unit's pauses on a fast tick (the other tests keep the real one).
    window.manager().unit.ticker.setPauseTickMs(5);

    ModalAnswerer answers(ok ? QMessageBox::Ok : QMessageBox::Cancel);
    auto *b = window.findChild<QPushButton *>(button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);

    QVERIFY2(window.statusLine()->text().startsWith(sentence), qPrintable(window.statusLine()->text()));
    // The message boxes are those of before: only the errors, none for success.
    QStringList errors;
    for (int i = 0; i < answers.texts.size(); ++i)
        if (answers.icons[i] == QMessageBox::Critical)
            errors << answers.texts[i];
    QCOMPARE(errors, messages);
}

void StatusLineTest::notConnectedNamesTheOptionAndDevice()
{
    QTemporaryDir dir;
    SimProcess silent({"--silent"});
    QVERIFY2(silent.start(), "the simulator did not start");
    const QString missing = dir.filePath("no-such-port");
    MainWindow::Options o = testWindowOptions(dir.path());
    o.ports.map(2, missing);
    o.ports.map(3, silent.device());
    MainWindow window(o);
    QVERIFY(shownOnScreen(window));

    // A port that is not there: the message and the line say why.
    window.findChild<QAbstractButton *>("ssOption1_1")->click();
    {
        ModalAnswerer answers;
        QTest::mouseClick(window.findChild<QPushButton *>("ssCommand3"), Qt::LeftButton);
        const QString why = QStringLiteral("cannot open %1: no such device").arg(QDir::toNativeSeparators(missing));
        QCOMPARE(answers.texts, QStringList{"Attention: " + why});
        QCOMPARE(window.statusLine()->text(), QStringLiteral("Not connected on Com 2: ") + why);
    }
    // A unit that does not answer: the one message of before.
    window.findChild<QAbstractButton *>("ssOption1_2")->click();
    {
        ModalAnswerer answers;
        QTest::mouseClick(window.findChild<QPushButton *>("ssCommand3"), Qt::LeftButton);
        QCOMPARE(answers.texts, QStringList{"Attention: Marvolex not connected"});
        QCOMPARE(window.statusLine()->text(),
                 QStringLiteral("Not connected on Com 3 (%1)").arg(QDir::toNativeSeparators(silent.device())));
    }
}

void StatusLineTest::downloadTellsLinesAndFolder()
{
    QTemporaryDir dir;
    SimProcess sim;
    QVERIFY2(sim.start(), "the simulator did not start");
    MainWindow window(testWindowOptions(dir.path(), sim.device()));
    QVERIFY(shownOnScreen(window));
    const QString out = dir.filePath("dati");
    readyToDownload(window.manager(), out, "03");

    ModalAnswerer answers;
    QTest::mouseClick(window.findChild<QPushButton *>("command3d1"), Qt::LeftButton);
    QVERIFY(answers.texts.isEmpty());
    QCOMPARE(window.statusLine()->text(),
             QStringLiteral("Block 03 downloaded: 51 lines into %1").arg(QDir::toNativeSeparators(out)));
}

QTEST_MAIN(StatusLineTest)
#include "tst_statusline.moc"
