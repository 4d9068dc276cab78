// The command line and the window run the same download: for the same
// simulated block they leave the same files, byte for byte.

#include "clirun.h"
#include "modal.h"
#include "simprocess.h"

#include "form/manager.h"
#include "ui/mainwindow.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every file of the folder, name -> bytes.
QMap<QString, QByteArray> folderContents(const QString &path)
{
    // Lists plain and hidden files, not folders, and maps each name to its bytes; the QMap keeps
    // names sorted, so two folders compare whatever order the listing gave.
    QMap<QString, QByteArray> files;
    const QDir dir(path);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        files.insert(name, fileBytes(dir.filePath(name)));
    return files;
}

} // namespace

// Each row downloads one simulated block twice, first through the main window and then through the
// command line, each against its own simulator started with the row's arguments, and then compares
// the two folders.
class CliWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void sameFilesAsTheWindow_data();
    void sameFilesAsTheWindow();
};

void CliWindowTest::sameFilesAsTheWindow_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<QStringList>("simArgs");
    QTest::newRow("block 2: 240 lines, four guides") << 2 << QStringList{};
    QTest::newRow("block 3: steps of 1 m") << 3 << QStringList{};
    QTest::newRow("block 4: two guides") << 4 << QStringList{};
    // The only row with simulator arguments; the test body expects it to make the command line
    // exit with status 1 and the window show exactly one message naming 1 of 240 reading lines.
    QTest::newRow("block 2 with skipped lines")
        << 2 << QStringList{"--bad-hex", "01070", "--bad-hex", "01350"};
}

void CliWindowTest::sameFilesAsTheWindow()
{
    QFETCH(int, block);
    QFETCH(QStringList, simArgs);
    QTemporaryDir dir;
    // HOME is pointed into the temporary folder, so both runs share the same fresh home directory.
    qputenv("HOME", dir.path().toLocal8Bit());
    const QString byWindow = dir.filePath("window");
    const QString byCli = dir.filePath("cli");
    // Only the window's folder is made beforehand; the command line is handed a path that does not
    // exist yet.
    QVERIFY(QDir().mkpath(byWindow));
    QStringList windowMessages;

    // The window: block number typed into numblocco, "Ok" clicked.
    {
        SimProcess sim(simArgs);
        QVERIFY2(sim.start(), "the simulator did not start");
        MainWindow::Options o;
        o.ports.map(1, sim.device());
        o.headerFilePath = dir.filePath("intestazione");
        MainWindow window(o);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.manager().downloadFolder = byWindow;
        window.manager().setDownloadEnabled(true);

        QLineEdit *number = window.box(EditorField::downloadBlock);
        number->selectAll();
        // selectAll makes the typed digits replace the box's text; the block is zero-padded to two
        // digits, so 2 is typed as 02.
        QTest::keyClicks(number, QString::number(block).rightJustified(2, u'0'));
        QCOMPARE(window.manager().field(EditorField::downloadBlock), QString::number(block).rightJustified(2, u'0'));
        auto *ok = window.findChild<QPushButton *>(QStringLiteral("command3d1"));
        QVERIFY(ok && ok->isEnabled());
        // Made before the click, so any message box the download opens is answered and its text
        // recorded instead of blocking the test.
        ModalAnswerer boxes;
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !window.manager().running(); }, 60000));
        windowMessages = boxes.texts;
        // The simulator must note the port closed before this scope ends and destroys it.
        QVERIFY(sim.waitForNote(QStringLiteral("port closed")));
    }

    // The command line, on a simulator started the same way.
    {
        SimProcess sim(simArgs);
        QVERIFY2(sim.start(), "the simulator did not start");
        const CliResult r = runCli({"--port", sim.device(), "--header-file", dir.filePath("intestazione"),
                                    "download", QString::number(block), byCli});
        // Status 0 when the simulator runs clean, 1 when the row's arguments make it skip lines.
        QVERIFY2(r.status == (simArgs.isEmpty() ? 0 : 1), qPrintable(r.describe()));
        // The window's messages, on standard error.
        QCOMPARE(QString::fromLocal8Bit(r.err).split(u'\n', Qt::SkipEmptyParts),
                 windowMessages.join(u'\n').split(u'\n', Qt::SkipEmptyParts));
        if (!simArgs.isEmpty())
            QVERIFY(windowMessages.size() == 1 && windowMessages[0].contains("1 of 240 reading lines"));
    }

    const QMap<QString, QByteArray> window = folderContents(byWindow);
    const QMap<QString, QByteArray> cli = folderContents(byCli);
    // At least two files must come out of the window run; on failure the message lists the names
    // found.
    QVERIFY2(window.size() >= 2, qPrintable(window.keys().join(u' ')));
    QCOMPARE(cli.keys(), window.keys());
    for (auto it = window.cbegin(); it != window.cend(); ++it)
        QVERIFY2(cli.value(it.key()) == it.value(), qPrintable(it.key() + " differs"));
}

QTEST_MAIN(CliWindowTest)
#include "tst_cli_window.moc"
