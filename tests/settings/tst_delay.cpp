// The automatic-cycle delay: the filter of Text16rt after every change, and
// "Write" with "b000F0" + the delay + 30.
#include "settingstest.h"

#include "core/operator.h"
#include "settings/settings.h"

class DelayTest : public QObject
{
    Q_OBJECT
private slots:
    void filter_data();
    void filter();
    void filterOnItsOwnResultChangesNothing_data();
    void filterOnItsOwnResultChangesNothing();
    void writesDelay_data();
    void writesDelay();
    void refusedValue_data();
    void refusedValue();
    void noUnit();
    void wakeUpNotReadyEndsSilently();
};

void DelayTest::filter_data()
{
    QTest::addColumn<QString>("input");
    // In the typed rows each character is appended and then filtered, so the result depends on
    // what survived the earlier keys.
    QTest::addColumn<bool>("typed");  // key by key, the filter after each; else pasted whole
    QTest::addColumn<QString>("field");

    QTest::newRow("type 3") << "3" << true << "3";
    QTest::newRow("type 9") << "9" << true << "9";
    // Typing "3" and then "4" gives "34", which the filter clears. A following "5" then leaves
    // "5".
    QTest::newRow("type 3 then 4") << "34" << true << "";
    QTest::newRow("type 3, 4, 5") << "345" << true << "5";
    QTest::newRow("type 2") << "2" << true << "";
    QTest::newRow("type 1") << "1" << true << "";
    QTest::newRow("type 0") << "0" << true << "";
    // "0" is cleared, so the "5" that follows stands alone.
    QTest::newRow("type 0 then 5") << "05" << true << "5";
    QTest::newRow("type 3 .") << "3." << true << "3";
    QTest::newRow("type 3 ,") << "3," << true << "3";
    // "3" stays, "3." is cut back to "3", and the appended "5" makes "35", which is cleared.
    QTest::newRow("type 3 . 5") << "3.5" << true << "";
    QTest::newRow("type a letter") << "a" << true << "";
    QTest::newRow("type a minus") << "-" << true << "";

    QTest::newRow("paste 5") << "5" << false << "5";
    // A pasted value is filtered once, whole, so "3.5" and "2.5" are kept even though typing "2"
    // is cleared.
    QTest::newRow("paste 3.5") << "3.5" << false << "3.5";
    QTest::newRow("paste 2.5") << "2.5" << false << "2.5";
    QTest::newRow("paste 9.9999") << "9.9999" << false << "9.9999";
    QTest::newRow("paste 2") << "2" << false << "";
    QTest::newRow("paste 10") << "10" << false << "";
    QTest::newRow("paste 2.0") << "2.0" << false << "";
    QTest::newRow("paste 7.") << "7." << false << "7";
    QTest::newRow("paste 7,") << "7," << false << "7";
    // Any trailing run of points or commas is dropped from a pasted value, while "3,5" with the
    // comma inside is cleared.
    QTest::newRow("paste 7..") << "7.." << false << "7";
    QTest::newRow("paste 7.,") << "7.," << false << "7";
    QTest::newRow("paste 7,.") << "7,." << false << "7";
    QTest::newRow("paste 10.") << "10." << false << "";
    QTest::newRow("paste 3,5") << "3,5" << false << "";
    QTest::newRow("paste -5") << "-5" << false << "";
    QTest::newRow("paste 5e0") << "5e0" << false << "";
    // A leading blank is kept in a pasted value.
    QTest::newRow("paste blank 5") << " 5" << false << " 5";
    QTest::newRow("paste dot") << "." << false << "";
    QTest::newRow("paste nothing") << "" << false << "";
}

void DelayTest::filter()
{
    QFETCH(QString, input);
    QFETCH(bool, typed);
    QFETCH(QString, field);

    Rig rig;
    Manager &m = rig.m;
    // The delay box starts with "3".
    QCOMPARE(m.field(EditorField::delay), QStringLiteral("3"));  // as the program starts
    m.setField(EditorField::delay, QString());
    // The box is emptied and filtered before the first change, so every row starts from nothing.
    filterDelay(m);
    // Splitting on an empty string with SkipEmptyParts gives one entry per character, the keys
    // typed one by one. A paste is a single change.
    const QStringList changes = typed ? input.split(QString(), Qt::SkipEmptyParts) : QStringList{input};
    for (const QString &change : changes) {
        m.setField(EditorField::delay, typed ? m.field(EditorField::delay) + change : change);
        filterDelay(m);
    }
    QCOMPARE(m.field(EditorField::delay), field);
}

void DelayTest::filterOnItsOwnResultChangesNothing_data()
{
    QTest::addColumn<QString>("text");
    for (const char *t : {"3", "3.5", "3..", "7,.", "10", "abc", " 5", "", "9.9999"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

void DelayTest::filterOnItsOwnResultChangesNothing()
{
    // The window runs the filter again on every change the filter makes.
    QFETCH(QString, text);
    // Filtering the filter's own output must give the same text back. Otherwise the window's own
    // changes would set off the filter again and change the text once more.
    const QString once = filteredDelay(text);
    QCOMPARE(filteredDelay(once), once);
}

void DelayTest::writesDelay_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("note");

    // The command is "b000F03", then the field as typed, then a carriage return. For "3.5" that
    // gives "b000F033.5", and the simulator logs "delay 33.5".
    QTest::newRow("3") << "3" << QByteArray("b000F033\r") << "delay 33";
    QTest::newRow("9") << "9" << QByteArray("b000F039\r") << "delay 39";
    QTest::newRow("pasted 3.5") << "3.5" << QByteArray("b000F033.5\r") << "delay 33.5";
}

void DelayTest::writesDelay()
{
    QFETCH(QString, field);
    QFETCH(QByteArray, sent);
    QFETCH(QString, note);

    START_SIM(sim);
    Rig rig(sim.device());
    rig.m.setField(EditorField::delay, field);
    filterDelay(rig.m);

    QCOMPARE(writeDelay(rig.m), Outcome::Done);

    QCOMPARE(sentToUnit(sim), (QList<QByteArray>{"}", sent}));
    QVERIFY(sim.notes().contains(note));
    QVERIFY(rig.op.alerts.isEmpty());
    QVERIFY(rig.op.notices.isEmpty());
    QVERIFY(rig.op.confirmations.isEmpty());
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
    // Writing leaves the delay box as it was.
    QCOMPARE(rig.m.field(EditorField::delay), field);
}

void DelayTest::refusedValue_data()
{
    // What a front end may put into the box before "Write" is pressed: the
    // box's filter takes whatever is not a delay, and Write refuses the rest.
    QTest::addColumn<QString>("field");
    // An empty box, "2", "10" and "abc" are each refused by Write.
    QTest::newRow("empty") << "";
    QTest::newRow("2") << "2";
    QTest::newRow("10") << "10";
    QTest::newRow("letters") << "abc";
}

void DelayTest::refusedValue()
{
    QFETCH(QString, field);
    Rig rig;
    rig.m.setField(EditorField::delay, field);

    QCOMPARE(writeDelay(rig.m), Outcome::BadInput);

    // A refused delay gives the delayIncorrect notice without an icon, not an alert.
    QCOMPARE(rig.op.notices, QStringList{text::delayIncorrect});
    QVERIFY(rig.op.alerts.isEmpty());   // no icon: a plain notice
    QCOMPARE(rig.op.busyShown, 0);      // the port was never opened
    // A refused delay also clears the box.
    QCOMPARE(rig.m.field(EditorField::delay), QString());
}

void DelayTest::noUnit()
{
    Rig rig;
    QCOMPARE(writeDelay(rig.m), Outcome::NotConnected);  // the starting "3"
    QCOMPARE(rig.op.alerts, QStringList{Rig::noPortText()});
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
}

void DelayTest::wakeUpNotReadyEndsSilently()
{
    // The only wake-up that is answered "?" is the first one.
    START_SIM(sim, "--wake-reply-at", "1=?");
    Rig rig(sim.device());
    rig.m.setField(EditorField::delay, "5");

    QCOMPARE(writeDelay(rig.m), Outcome::NotConnected);

    QCOMPARE(sentToUnit(sim), QList<QByteArray>{"}"});
    QVERIFY(rig.op.alerts.isEmpty());
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());

    // The next press goes through.
    QCOMPARE(writeDelay(rig.m), Outcome::Done);
    // The second press sends its own wake-up, then the delay "5" as "b000F035".
    QCOMPARE(sentToUnit(sim, 2), (QList<QByteArray>{"}", "}", "b000F035\r"}));
}

QTEST_GUILESS_MAIN(DelayTest)
#include "tst_delay.moc"
