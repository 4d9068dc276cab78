// The keyboard, with real widgets: the Folder window (the tree has the focus,
// Enter takes the folder at the cursor, Tab goes tree, "Ok", "Cancel", "New
// folder", drives; "Ok" shows that it has the focus) and the main window's
// tabs (Ctrl+Tab, Ctrl+PgDown, Ctrl+Shift+Tab, Ctrl+PgUp; the tab bar is no
// stop of Tab).

#include "testwindow.h"

#include "ui/folderwindow.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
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
#include <QTreeView>

class WindowKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void folderWindowByKeys();
    void okShowsItsFocus();
    void mainTabsByKeys();

private:
    QTemporaryDir m_dir;
};

void WindowKeysTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("HOME", m_dir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
}

void WindowKeysTest::folderWindowByKeys()
{
    const QString start = m_dir.filePath(QStringLiteral("dati"));
    QVERIFY(QDir().mkpath(start + QStringLiteral("/north")) && QDir().mkpath(start + QStringLiteral("/south")));
    auto *w = new FolderWindow(nullptr, start);
    QSignalSpy chosen(w, &FolderWindow::chosen);
    QVERIFY(shownOnScreen(*w));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto *tree = w->findChild<QTreeView *>(QStringLiteral("Dir1"));
    auto *ok = w->findChild<QPushButton *>(QStringLiteral("command3d1"));
    auto *cancel = w->findChild<QPushButton *>(QStringLiteral("folderCancel"));
    auto *newFolder = w->findChild<QPushButton *>(QStringLiteral("newFolder"));
    auto *drives = w->findChild<QComboBox *>(QStringLiteral("Drive1"));
    QVERIFY(tree && ok && cancel && newFolder && drives);

    // The tree has the focus; Tab goes on to "Ok" first.
    QTRY_COMPARE(QApplication::focusWidget(), tree);
    QList<QWidget *> stops;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget();
    }
    QCOMPARE(stops, (QList<QWidget *>{ok, cancel, newFolder, drives, tree}));
    QTest::keyClick(tree, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), drives);
    tree->setFocus();

    // Down to "south" with the keys, then Enter: that folder is taken.
    auto *model = qobject_cast<QFileSystemModel *>(tree->model());
    QVERIFY(model);
    const QString south = QDir(start).filePath(QStringLiteral("south"));
    QTRY_VERIFY(model->index(south).isValid());
    const QString north = QDir(start).filePath(QStringLiteral("north"));
    // The model lists and sorts a folder as it reads it: "south" stands
    // under "north" in the tree before the key goes down to it. An index
    // taken before a sort names the wrong row, so each is asked afresh.
    QTRY_COMPARE(tree->indexBelow(model->index(north)), model->index(south));
    tree->setCurrentIndex(model->index(north));
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(model->filePath(tree->currentIndex()), south);
    QCOMPARE(w->currentFolder(), south);
    QTest::keyClick(tree, Qt::Key_Return);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].toString(), south);
    QTRY_VERIFY(!w->isVisible());
}

void WindowKeysTest::okShowsItsFocus()
{
    // "Ok" with the keyboard's focus does not look as it does without it.
    auto *w = new FolderWindow(nullptr, m_dir.path());
    QVERIFY(shownOnScreen(*w));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto *tree = w->findChild<QTreeView *>(QStringLiteral("Dir1"));
    auto *ok = w->findChild<QPushButton *>(QStringLiteral("command3d1"));
    QTRY_COMPARE(QApplication::focusWidget(), tree);
    screenshot("folder-window");
    const QImage without = ok->grab().toImage();
    QTest::keyClick(tree, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ok);
    screenshot("folder-window-ok-focused");
    const QImage with = ok->grab().toImage();
    QCOMPARE(with.size(), without.size());
    int changed = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            changed += with.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
    // More than a faint dotted line: a frame round the button.
    QVERIFY2(changed >= with.width() + with.height(), qPrintable(QString::number(changed)));
    w->close();
}

void WindowKeysTest::mainTabsByKeys()
{
    MainWindow w(testWindowOptions(m_dir.path()));
    QVERIFY(shownOnScreen(w));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *tabs = w.findChild<QTabBar *>(QStringLiteral("TabStrip1"));
    QVERIFY(tabs);
    QCOMPARE(tabs->currentIndex(), 0);
    // From a button of the control panel, the page next to it and back.
    auto *surveys = w.findChild<QPushButton *>(QStringLiteral("CommandSurveys"));
    surveys->setFocus();
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, 0},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 0},
    };
    for (const auto &s : steps) {
        QTest::keyClick(QApplication::focusWidget(), s.key, s.modifiers);
        QCOMPARE(tabs->currentIndex(), s.page);
    }

    // Tab goes round the window's fields and buttons, never to the tab bar.
    QWidget *first = QApplication::focusWidget();
    QVERIFY(first);
    QList<QWidget *> chain;
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (now == first)
            break;
        chain << now;
    }
    QCOMPARE(QApplication::focusWidget(), first);
    QVERIFY(!chain.contains(tabs));
}

QTEST_MAIN(WindowKeysTest)
#include "tst_windowkeys.moc"
