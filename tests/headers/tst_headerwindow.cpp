// The header editor through the main window's real widgets: the checks on
// leaving a box, the Text13 double click, "+" and "-", and "Set Block" with
// its confirmation box against the simulator.

#include "modal.h"
#include "simprocess.h"

#include "form/manager.h"
#include "core/operator.h"
#include "core/blockheader.h"
#include "ui/mainwindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class HeaderWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void checksOnLeavingABox();
    void doubleClickOnTheTenths();
    void messageBoxIsNotLeavingABox();
    void plusAndMinusButtons();
    void setBlockButton();

private:
    void openWindow(const QString &device = {});
    QLineEdit *box(const char *name) { return m_window->findChild<QLineEdit *>(QLatin1String(name)); }
    QPushButton *button(const char *name) { return m_window->findChild<QPushButton *>(QLatin1String(name)); }
    // Types into a box as the operator does, replacing what it held.
    void type(const char *name, const QString &text);
    // Moves the focus on, as a click into another box does.
    void leaveFor(const char *name);
    // Returns once every event posted so far has been handled, a message
    // box it brought up answered: a queued marker comes after them.
    static void handlePostedEvents();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
};

void HeaderWindowTest::openWindow(const QString &device)
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("HOME", m_dir->path().toLocal8Bit());
    MainWindow::Options o;
    o.ports.map(1, device.isEmpty() ? m_dir->filePath("no-such-port") : device);
    o.headerFilePath = m_dir->filePath("intestazione");
    m_window = std::make_unique<MainWindow>(o);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void HeaderWindowTest::cleanup()
{
    m_window.reset();
    m_dir.reset();
}

void HeaderWindowTest::type(const char *name, const QString &text)
{
    // A message box that was just answered may have taken the activation.
    if (!m_window->isActiveWindow()) {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    QLineEdit *e = box(name);
    e->setFocus(Qt::MouseFocusReason);
    e->selectAll();
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    else
        QTest::keyClicks(e, text);
}

void HeaderWindowTest::handlePostedEvents()
{
    bool reached = false;
    QMetaObject::invokeMethod(qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(reached, 10000);
}

void HeaderWindowTest::leaveFor(const char *name)
{
    box(name)->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
}

void HeaderWindowTest::checksOnLeavingABox()
{
    openWindow();
    ModalAnswerer answerer;

    type("Text3", "abc");
    leaveFor("Text4");
    QCOMPARE(box("Text3")->text(), QStringLiteral("ABC     "));

    type("Text5", "t9");
    leaveFor("Text6");
    QCOMPARE(box("Text5")->text(), QStringLiteral("T9  "));

    type("Text6", "5");
    leaveFor("Text10");
    QCOMPARE(box("Text6")->text(), QStringLiteral("005"));

    type("Text10", "7");
    leaveFor("Text11");
    QCOMPARE(box("Text10")->text(), QStringLiteral("07"));
    QVERIFY(answerer.texts.isEmpty());

    // Block numbers: a message, nothing corrected.
    type("Text2", "31");
    leaveFor("Text3");
    QTRY_COMPARE(answerer.texts, QStringList{text::incorrectBlockNumber});
    QCOMPARE(answerer.icons, QList<QMessageBox::Icon>{QMessageBox::Critical});
    QCOMPARE(box("Text2")->text(), QStringLiteral("31"));
    type("Text2", "");
    leaveFor("Text3");
    QTRY_COMPARE(answerer.texts.size(), 2);
    QCOMPARE(answerer.texts.last(), text::insertBlockNumber);
    type("Text2", "30");
    leaveFor("Text3");
    handlePostedEvents();
    QCOMPARE(answerer.texts.size(), 2);

    // The model behind the boxes holds what they show.
    QCOMPARE(m_window->manager().field(EditorField::client), QStringLiteral("ABC     "));
    QCOMPARE(m_window->manager().field(EditorField::depthMetres), QStringLiteral("005"));
}

void HeaderWindowTest::messageBoxIsNotLeavingABox()
{
    // The operator leaves Text2 for Text13; the block-number message then takes
    // the focus from Text13, which the operator has not left: its own check
    // must not run (it would raise a second message and correct the box).
    openWindow();
    ModalAnswerer answerer;
    m_window->manager().setField(EditorField::depthTenths, "7");
    type("Text2", "31");
    leaveFor("Text13");
    QTRY_COMPARE(answerer.texts, QStringList{text::incorrectBlockNumber});
    handlePostedEvents();
    QCOMPARE(answerer.texts.size(), 1);
    QCOMPARE(box("Text13")->text(), QStringLiteral("7"));
}

void HeaderWindowTest::doubleClickOnTheTenths()
{
    openWindow();
    ModalAnswerer answerer;
    type("Text13", "7");
    leaveFor("Text10");
    QTRY_COMPARE(answerer.texts, QStringList{text::invalidDepth});
    QCOMPARE(box("Text13")->text(), QStringLiteral("0"));

    QTest::mouseDClick(box("Text13"), Qt::LeftButton);
    QCOMPARE(box("Text13")->text(), QStringLiteral("5"));
    QTest::mouseDClick(box("Text13"), Qt::LeftButton);
    QCOMPARE(box("Text13")->text(), QStringLiteral("0"));
    QCOMPARE(m_window->manager().field(EditorField::depthTenths), QStringLiteral("0"));
}

void HeaderWindowTest::plusAndMinusButtons()
{
    openWindow();
    QTest::mouseClick(button("sscommand10"), Qt::LeftButton);
    QCOMPARE(box("Text2")->text(), QStringLiteral("02"));
    QCOMPARE(box("Text3")->text(), QStringLiteral("CLIENT 2"));

    type("Text4", "typed");
    leaveFor("Text3");
    QTest::mouseClick(button("sscommand10"), Qt::LeftButton);
    QCOMPARE(box("Text2")->text(), QStringLiteral("03"));
    QCOMPARE(box("Text4")->text(), QStringLiteral("SITE0000"));
    QTest::mouseClick(button("sscommand9"), Qt::LeftButton);
    QCOMPARE(box("Text2")->text(), QStringLiteral("02"));
    QCOMPARE(box("Text4")->text(), QStringLiteral("TYPED   "));

    // "Copy Data" moves on without reloading.
    QTest::mouseClick(button("sscommand11"), Qt::LeftButton);
    QCOMPARE(box("Text2")->text(), QStringLiteral("03"));
    QCOMPARE(box("Text4")->text(), QStringLiteral("TYPED   "));
    BlockHeader h;
    QVERIFY(m_window->manager().headerFile.read(2, h));
    QCOMPARE(h.value(BlockHeader::site), QByteArray("TYPED   "));
}

void HeaderWindowTest::setBlockButton()
{
    SimProcess sim;
    QVERIFY(sim.start());
    openWindow(sim.device());
    ModalAnswerer answerer;
    // Watch the busy caption while the exchange runs.
    bool busySeen = false;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        if (m_window->findChild<QWidget *>("Label34")->isVisible())
            busySeen = true;
    });
    probe.start(10);

    type("Text3", "window");
    leaveFor("Text4");
    QTest::mouseClick(button("Command6"), Qt::LeftButton);
    QVERIFY(sim.waitForNote("closing"));
    QCOMPARE(answerer.texts, QStringList{text::memoryLost});
    QCOMPARE(answerer.icons, QList<QMessageBox::Icon>{QMessageBox::NoIcon});
    QVERIFY(busySeen);
    QVERIFY(!m_window->findChild<QWidget *>("Label34")->isVisible());
    QVERIFY(sim.commands().value(1).startsWith("C00000WINDOW  SITE0000"));
    QCOMPARE(box("Text3")->text(), QStringLiteral("WINDOW  "));
    QVERIFY(button("Command6")->isEnabled());
}

QTEST_MAIN(HeaderWindowTest)
#include "tst_headerwindow.moc"
