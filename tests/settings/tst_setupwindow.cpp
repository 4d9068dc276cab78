// The "Setup marvoLEX" tab as the operator uses it: typing into the delay
// box, "Write" with a delay the unit does not take, and "PC Clock".
#include "modal.h"

#include "form/manager.h"
#include "core/operator.h"
#include "ui/mainwindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

// These tests drive a real MainWindow, with a header file in a temporary folder and no unit on the
// port.
class SetupWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void typingIntoTheDelayBox_data();
    void typingIntoTheDelayBox();
    void pastingIntoTheDelayBox_data();
    void pastingIntoTheDelayBox();
    void writeRefusesAnEmptyDelay();
    void pcClockFillsTheFields();

private:
    QLineEdit *box(EditorField b) { return m_window->box(b); }
    QPushButton *button(const char *name)
    {
        // Buttons are found by their object names.
        return m_window->findChild<QPushButton *>(QLatin1String(name));
    }

    QTemporaryDir *m_dir = nullptr;
    MainWindow *m_window = nullptr;
};

void SetupWindowTest::init()
{
    // Each test gets a fresh temporary folder for the header file and the port path.
    m_dir = new QTemporaryDir;
    MainWindow::Options o;
    // Port 1 points at a path that does not exist, so no unit can answer.
    o.ports.map(1, m_dir->filePath("no-such-port"));
    o.headerFilePath = m_dir->filePath("intestazione");
    m_window = new MainWindow(o);
    m_window->show();
    // The window has to be on screen before key and mouse clicks can reach its boxes.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    auto *tabs = m_window->findChild<QTabBar *>(QStringLiteral("TabStrip1"));
    QVERIFY(tabs);
    // Tab index 2 is the setup tab, and the delay box has to be visible on it.
    tabs->setCurrentIndex(2);
    QVERIFY(box(EditorField::delay)->isVisible());
}

void SetupWindowTest::cleanup()
{
    // The window is deleted before its temporary folder.
    delete m_window;
    m_window = nullptr;
    delete m_dir;
}

void SetupWindowTest::typingIntoTheDelayBox_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("field");

    QTest::newRow("7") << "7" << "7";
    QTest::newRow("3 then 4") << "34" << "";
    QTest::newRow("2") << "2" << "";
    QTest::newRow("0 then 6") << "06" << "6";
    QTest::newRow("5 and a point") << "5." << "5";
    QTest::newRow("5 and a comma") << "5," << "5";
    // A letter is dropped, so the "8" that follows stands alone.
    QTest::newRow("x then 8") << "x8" << "8";
}

void SetupWindowTest::typingIntoTheDelayBox()
{
    QFETCH(QString, keys);
    QFETCH(QString, field);

    QLineEdit *delay = box(EditorField::delay);
    QCOMPARE(delay->text(), QStringLiteral("3"));  // as the program starts
    delay->setFocus();
    // With the starting "3" selected, the first key replaces it.
    delay->selectAll();
    QTest::keyClicks(delay, keys);

    QCOMPARE(delay->text(), field);
    // The manager's field follows the box after every key.
    QCOMPARE(m_window->manager().field(EditorField::delay), field);
}

void SetupWindowTest::pastingIntoTheDelayBox_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("field");
    QTest::newRow("3.5") << "3.5" << "3.5";
    QTest::newRow("9..") << "9.." << "9";
    // A pasted "12" is cleared.
    QTest::newRow("12") << "12" << "";
}

void SetupWindowTest::pastingIntoTheDelayBox()
{
    QFETCH(QString, pasted);
    QFETCH(QString, field);

    QLineEdit *delay = box(EditorField::delay);
    delay->setFocus();
    delay->selectAll();
    delay->insert(pasted);  // what a paste does: one edit

    QCOMPARE(delay->text(), field);
    QCOMPARE(m_window->manager().field(EditorField::delay), field);
}

void SetupWindowTest::writeRefusesAnEmptyDelay()
{
    QLineEdit *delay = box(EditorField::delay);
    delay->setFocus();
    delay->selectAll();
    // Backspace on the selected "3" empties the box.
    QTest::keyClick(delay, Qt::Key_Backspace);
    QCOMPARE(delay->text(), QString());

    ModalAnswerer answerer;
    QTest::mouseClick(button("Command6scrivi"), Qt::LeftButton);
    // QTRY_COMPARE keeps polling until the modal box's text has been seen.
    QTRY_COMPARE(answerer.texts, QStringList{text::delayIncorrect});
    // The refusal is a plain notice with no icon.
    QCOMPARE(answerer.icons, QList<QMessageBox::Icon>{QMessageBox::NoIcon});
}

void SetupWindowTest::pcClockFillsTheFields()
{
    // The dates are taken before and after the click, so a click that crosses midnight still
    // passes.
    const QDate before = QDate::currentDate();
    QTest::mouseClick(button("pcClock"), Qt::LeftButton);
    const QDate after = QDate::currentDate();

    const QRegularExpression twoDigits(QStringLiteral("^[0-9]{2}$"));
    for (EditorField b : {EditorField::clockDay, EditorField::clockMonth, EditorField::clockYear, EditorField::clockHour, EditorField::clockMinute, EditorField::clockSecond}) {
        QVERIFY2(twoDigits.match(box(b)->text()).hasMatch(), qPrintable(box(b)->text()));
        QCOMPARE(m_window->manager().field(b), box(b)->text());
    }
    // The two-digit year is read as 2000 plus its value.
    const QDate shown(2000 + box(EditorField::clockYear)->text().toInt(), box(EditorField::clockMonth)->text().toInt(),
                      box(EditorField::clockDay)->text().toInt());
    QVERIFY(shown == before || shown == after);
    // The fields stay open to the operator's corrections.
    QVERIFY(!box(EditorField::clockSecond)->isReadOnly());
    QVERIFY(box(EditorField::clockSecond)->isEnabled());
}

QTEST_MAIN(SetupWindowTest)
#include "tst_setupwindow.moc"
