// " Read Clock", " Write Clock" and "PC Clock": the six fields and the unit's
// clock string YYMMDDhhmmss.
#include "settingstest.h"

#include "core/operator.h"
#include "settings/settings.h"

#include <QElapsedTimer>

class ClockTest : public QObject
{
    Q_OBJECT
private slots:
    void readsTheUnitsClock();
    void writesTheFieldsAsTyped_data();
    void writesTheFieldsAsTyped();
    void writtenClockReadsBack();
    void cancelOpensNothing();
    void noUnit_data();
    void noUnit();
    void wakeUpNotReadyEndsSilently();
    void replyCutShort();
    void pcClockFillsTwoDigitFields_data();
    void pcClockFillsTwoDigitFields();
    void pcClockThenWrite();
    void busyWhileAnotherOperationRuns();
};

void ClockTest::readsTheUnitsClock()
{
    START_SIM(sim, "--clock", "240513104507");
    Rig rig(sim.device());

    QCOMPARE(readClock(rig.m), Outcome::Done);

    // The unit sends 24 05 13 10 45 07, CR, LF; its clock may have gone on a second.
    const QStringList fields = clockFields(rig.m);
    QCOMPARE(fields.mid(0, 5), (QStringList{"13", "05", "24", "10", "45"}));
    QVERIFY2(fields[5] == u"07" || fields[5] == u"08", qPrintable(fields[5]));
    QCOMPARE(sentToUnit(sim), (QList<QByteArray>{"}", "H\r"}));
    QVERIFY(sim.notes().contains("clock read"));
    QVERIFY(rig.op.alerts.isEmpty());
    QVERIFY(rig.op.confirmations.isEmpty());
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
}

void ClockTest::writesTheFieldsAsTyped_data()
{
    QTest::addColumn<QStringList>("fields");  // DD MM YY hh mm ss
    QTest::addColumn<QByteArray>("sent");     // after the wake-up; empty: nothing
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("whole") << QStringList{"13", "05", "24", "10", "45", "07"}
                           << QByteArray("G240513104507\r") << Outcome::Done;
    QTest::newRow("one-character minutes") << QStringList{"13", "05", "24", "10", "5", "07"}
                                           << QByteArray("G24051310507\r") << Outcome::Done;
    QTest::newRow("no year") << QStringList{"13", "05", "", "10", "45", "07"}
                             << QByteArray("G0513104507\r") << Outcome::Done;
    QTest::newRow("blanks kept") << QStringList{"1 ", "05", "24", " 9", "45", "07"}
                                 << QByteArray("G24051  94507\r") << Outcome::Done;
    QTest::newRow("no day") << QStringList{"", "05", "24", "10", "45", "07"}
                            << QByteArray() << Outcome::BadInput;
    QTest::newRow("no hours") << QStringList{"13", "05", "24", "", "45", "07"}
                              << QByteArray() << Outcome::BadInput;
}

void ClockTest::writesTheFieldsAsTyped()
{
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, sent);
    QFETCH(Outcome, outcome);

    START_SIM(sim);
    Rig rig(sim.device());
    setClockFields(rig.m, fields);

    QCOMPARE(writeClock(rig.m), outcome);

    QCOMPARE(rig.op.confirmations, QStringList{text::activateClock});
    QVERIFY(rig.op.alerts.isEmpty());
    QVERIFY(rig.op.notices.isEmpty());
    QCOMPARE(clockFields(rig.m), fields);
    QVERIFY(!rig.op.busy);
    if (sent.isEmpty()) {
        // Returned before the port: the unit never heard of it.
        QCOMPARE(rig.op.busyShown, 0);
        QVERIFY(sim.markLog()); // the simulator has logged everything sent so far
        QVERIFY(!sim.notes().contains("port opened"));
        QVERIFY(sim.received().isEmpty());
    } else {
        QCOMPARE(sentToUnit(sim), (QList<QByteArray>{"}", sent}));
    }
}

void ClockTest::writtenClockReadsBack()
{
    START_SIM(sim, "--clock", "991231235959");
    Rig rig(sim.device());
    setClockFields(rig.m, {"13", "05", "24", "10", "45", "07"});

    QCOMPARE(writeClock(rig.m), Outcome::Done);
    QVERIFY(sim.waitForNote("clock set 240513104507"));
    setClockFields(rig.m, {"", "", "", "", "", ""});
    QCOMPARE(readClock(rig.m), Outcome::Done);

    const QStringList fields = clockFields(rig.m);
    QCOMPARE(fields.mid(0, 5), (QStringList{"13", "05", "24", "10", "45"}));
    QVERIFY2(fields[5] == u"07" || fields[5] == u"08", qPrintable(fields[5]));
}

void ClockTest::cancelOpensNothing()
{
    START_SIM(sim);
    Rig rig(sim.device());
    setClockFields(rig.m, {"13", "05", "24", "10", "45", "07"});
    rig.op.answers = {false};

    QCOMPARE(writeClock(rig.m), Outcome::Cancelled);

    QCOMPARE(rig.op.confirmations, QStringList{text::activateClock});
    QCOMPARE(rig.op.busyShown, 0);
    QVERIFY(sim.markLog()); // the simulator has logged everything sent so far
    QVERIFY(!sim.notes().contains("port opened"));
    QVERIFY(sim.received().isEmpty());
}

void ClockTest::noUnit_data()
{
    QTest::addColumn<bool>("write");
    QTest::newRow("read") << false;
    QTest::newRow("write") << true;
}

void ClockTest::noUnit()
{
    QFETCH(bool, write);
    Rig rig;
    const QStringList fields{"13", "05", "24", "10", "45", "07"};
    setClockFields(rig.m, fields);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(write ? writeClock(rig.m) : readClock(rig.m), Outcome::NotConnected);
    const qint64 ms = clock.elapsed();

    QCOMPARE(rig.op.alerts, QStringList{Rig::noPortText()});
    QCOMPARE(clockFields(rig.m), fields);
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
    // No port: said at once, without waiting for a unit that cannot answer.
    QVERIFY2(ms < 400, qPrintable(QString::number(ms)));
}

void ClockTest::wakeUpNotReadyEndsSilently()
{
    START_SIM(sim, "--wake-reply-at", "1=!!", "--wake-reply-at", "2=!!");
    Rig rig(sim.device());
    const QStringList fields{"13", "05", "24", "10", "45", "07"};
    setClockFields(rig.m, fields);

    QCOMPARE(readClock(rig.m), Outcome::NotConnected);
    QCOMPARE(writeClock(rig.m), Outcome::NotConnected);

    QVERIFY(rig.op.alerts.isEmpty());
    QCOMPARE(clockFields(rig.m), fields);
    QCOMPARE(sentToUnit(sim, 2), (QList<QByteArray>{"}", "}"}));
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
}

void ClockTest::replyCutShort()
{
    // The unit sends five bytes of its clock and falls silent.
    START_SIM(sim, "--cut-reply", "H=5");
    Rig rig(sim.device());
    const QStringList fields{"01", "02", "03", "04", "05", "06"};
    setClockFields(rig.m, fields);

    QCOMPARE(readClock(rig.m), Outcome::NotConnected);

    QCOMPARE(rig.op.alerts, QStringList{text::notConnected});
    QCOMPARE(clockFields(rig.m), fields);
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
}

void ClockTest::pcClockFillsTwoDigitFields_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("single digits") << QDateTime(QDate(2024, 5, 3), QTime(7, 8, 9))
                                   << QStringList{"03", "05", "24", "07", "08", "09"};
    QTest::newRow("midnight, new year 2000") << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0))
                                             << QStringList{"01", "01", "00", "00", "00", "00"};
    QTest::newRow("last second of 2099") << QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59))
                                         << QStringList{"31", "12", "99", "23", "59", "59"};
}

void ClockTest::pcClockFillsTwoDigitFields()
{
    QFETCH(QDateTime, now);
    QFETCH(QStringList, fields);
    Rig rig;
    setClockFields(rig.m, {"x", "", "y", "", "", "z"});

    fillPcClock(rig.m, now);

    QCOMPARE(clockFields(rig.m), fields);
    QVERIFY(rig.op.confirmations.isEmpty());
    QCOMPARE(rig.op.busyShown, 0);
}

void ClockTest::pcClockThenWrite()
{
    START_SIM(sim);
    Rig rig(sim.device());

    fillPcClock(rig.m, QDateTime(QDate(2024, 5, 3), QTime(7, 8, 9)));
    QCOMPARE(writeClock(rig.m), Outcome::Done);

    QCOMPARE(sentToUnit(sim), (QList<QByteArray>{"}", "G240503070809\r"}));
    QVERIFY(sim.notes().contains("clock set 240503070809"));
}

void ClockTest::busyWhileAnotherOperationRuns()
{
    Rig rig;
    Manager::Exclusive other(rig.m);
    QCOMPARE(readClock(rig.m), Outcome::Busy);
    QCOMPARE(writeClock(rig.m), Outcome::Busy);
    QVERIFY(rig.op.confirmations.isEmpty());
    QVERIFY(rig.op.alerts.isEmpty());
    QCOMPARE(rig.op.busyShown, 0);
}

QTEST_GUILESS_MAIN(ClockTest)
#include "tst_clock.moc"
