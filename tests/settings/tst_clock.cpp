// " Read Clock", " Write Clock" and "PC Clock": the six fields and the unit's
// clock string YYMMDDhhmmss.
#include "settingstest.h"

#include "core/operator.h"
#include "settings/settings.h"

#include <QSignalSpy>

class ClockTest : public QObject
{
    Q_OBJECT
private slots:
    // The simulator starts its clock at 24-05-13 10:45:07, given as YYMMDDhhmmss.
    void readsTheUnitsClock();
    void writesTheFieldsAsTyped_data();
    void writesTheFieldsAsTyped();
    void refusesAClockThatIsNotReal_data();
    void refusesAClockThatIsNotReal();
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
    // The unit's YYMMDD order is turned round into the window's DD MM YY: "240513" becomes day 13,
    // month 05, year 24.
    QCOMPARE(fields.mid(0, 5), (QStringList{"13", "05", "24", "10", "45"}));
    QVERIFY2(fields[5] == u"07" || fields[5] == u"08", qPrintable(fields[5]));
    // A read is one wake-up followed by the "H" command.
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
    QTest::addColumn<QByteArray>("sent");     // after the wake-up
    QTest::addColumn<QStringList>("shown");   // the fields afterwards

    QTest::newRow("whole") << QStringList{"13", "05", "24", "10", "45", "07"}
                           << QByteArray("G240513104507\r")
                           << QStringList{"13", "05", "24", "10", "45", "07"};
    // One digit is the same number with a leading zero: the unit always gets
    // twelve characters, and the field shows what went out.
    QTest::newRow("one-character minutes") << QStringList{"13", "05", "24", "10", "5", "07"}
                                           << QByteArray("G240513100507\r")
                                           << QStringList{"13", "05", "24", "10", "05", "07"};
    // Single characters get a leading zero. Day "1" becomes "01" and year "0" becomes "00", so the
    // command is G + 00 02 01 00 00 00.
    QTest::newRow("one-character day and hours") << QStringList{"1", "2", "0", "0", "0", "0"}
                                                 << QByteArray("G000201000000\r")
                                                 << QStringList{"01", "02", "00", "00", "00", "00"};
    // Year 24 is taken as 2024, a leap year, so 29 February passes.
    QTest::newRow("29 February of a leap year") << QStringList{"29", "02", "24", "23", "59", "59"}
                                                << QByteArray("G240229235959\r")
                                                << QStringList{"29", "02", "24", "23", "59", "59"};
}

void ClockTest::writesTheFieldsAsTyped()
{
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, sent);
    QFETCH(QStringList, shown);

    START_SIM(sim);
    Rig rig(sim.device());
    setClockFields(rig.m, fields);

    QCOMPARE(writeClock(rig.m), Outcome::Done);

    // A write asks the activateClock question before anything is sent.
    QCOMPARE(rig.op.confirmations, QStringList{text::activateClock});
    QVERIFY(rig.op.alerts.isEmpty());
    QVERIFY(rig.op.notices.isEmpty());
    // The fields are rewritten with the padded values that went to the unit.
    QCOMPARE(clockFields(rig.m), shown);
    QVERIFY(!rig.op.busy);
    // A write is one wake-up followed by "G", the twelve digits YYMMDDhhmmss and a carriage
    // return.
    QCOMPARE(sentToUnit(sim), (QList<QByteArray>{"}", sent}));
}

void ClockTest::refusesAClockThatIsNotReal_data()
{
    QTest::addColumn<QStringList>("fields");  // DD MM YY hh mm ss
    QTest::addColumn<QString>("message");

    const QString insert = QStringLiteral("Attention: Insert date and time");
    const QString date = QStringLiteral("Attention: Invalid date");
    const QString time = QStringLiteral("Attention: Invalid time");
    // An empty field gives the "insert" message whatever the other fields hold, even when every
    // field is empty.
    QTest::newRow("no day") << QStringList{"", "05", "24", "10", "45", "07"} << insert;
    QTest::newRow("no hours") << QStringList{"13", "05", "24", "", "45", "07"} << insert;
    QTest::newRow("no year") << QStringList{"13", "05", "", "10", "45", "07"} << insert;
    QTest::newRow("all empty") << QStringList{"", "", "", "", "", ""} << insert;
    QTest::newRow("month 13") << QStringList{"13", "13", "24", "10", "45", "07"} << date;
    QTest::newRow("month 00") << QStringList{"13", "00", "24", "10", "45", "07"} << date;
    QTest::newRow("day 00") << QStringList{"00", "05", "24", "10", "45", "07"} << date;
    QTest::newRow("30 February") << QStringList{"30", "02", "24", "10", "45", "07"} << date;
    // Year 23 is not a leap year, so 29 February is refused as an invalid date.
    QTest::newRow("29 February, not a leap year") << QStringList{"29", "02", "23", "10", "45", "07"} << date;
    QTest::newRow("31 April") << QStringList{"31", "04", "24", "10", "45", "07"} << date;
    // The year holds a capital O, not a zero, and is refused as a date.
    QTest::newRow("letters in the year") << QStringList{"13", "05", "2O", "10", "45", "07"} << date;
    QTest::newRow("25:00") << QStringList{"13", "05", "24", "25", "00", "00"} << time;
    QTest::newRow("minute 60") << QStringList{"13", "05", "24", "10", "60", "07"} << time;
    QTest::newRow("second 99") << QStringList{"13", "05", "24", "10", "45", "99"} << time;
    // A leading blank or a sign is refused as an invalid time. It is not padded the way a single
    // digit is.
    QTest::newRow("blank in the hours") << QStringList{"13", "05", "24", " 9", "45", "07"} << time;
    QTest::newRow("sign") << QStringList{"13", "05", "24", "10", "-5", "07"} << time;
}

void ClockTest::refusesAClockThatIsNotReal()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, message);

    START_SIM(sim);
    Rig rig(sim.device());
    setClockFields(rig.m, fields);

    QCOMPARE(writeClock(rig.m), Outcome::BadInput);

    // The message, before the confirmation is asked and before the port.
    QCOMPARE(rig.op.alerts, QStringList{message});
    QVERIFY(rig.op.confirmations.isEmpty());
    QCOMPARE(rig.op.busyShown, 0);
    // A refused write leaves the fields exactly as typed, unpadded.
    QCOMPARE(clockFields(rig.m), fields);
    // A Read Clock afterwards is the first thing the unit hears of.
    QCOMPARE(readClock(rig.m), Outcome::Done);
    QVERIFY(sim.waitForNote("clock read"));
    QCOMPARE(sentToUnit(sim), (QList<QByteArray>{"}", "H\r"}));
    // The port is opened only once over the whole test, by the read, which shows that the refused
    // write never opened it.
    QCOMPARE(sim.notes().count("port opened"), 1);
}

void ClockTest::writtenClockReadsBack()
{
    // The unit's clock starts at a different value, so the read-back can only show what the write
    // set.
    START_SIM(sim, "--clock", "991231235959");
    Rig rig(sim.device());
    setClockFields(rig.m, {"13", "05", "24", "10", "45", "07"});

    QCOMPARE(writeClock(rig.m), Outcome::Done);
    // The test waits until the simulator has logged the new clock before reading it back.
    QVERIFY(sim.waitForNote("clock set 240513104507"));
    // The fields are blanked so that the read has to fill all six again.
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
    // Answering "no" to activateClock cancels the write.
    rig.op.answers = {false};

    QCOMPARE(writeClock(rig.m), Outcome::Cancelled);

    QCOMPARE(rig.op.confirmations, QStringList{text::activateClock});
    QCOMPARE(rig.op.busyShown, 0);
    // A Read Clock afterwards is the first thing the unit hears of.
    QCOMPARE(readClock(rig.m), Outcome::Done);
    QVERIFY(sim.waitForNote("clock read"));
    QCOMPARE(sentToUnit(sim), (QList<QByteArray>{"}", "H\r"}));
    QCOMPARE(sim.notes().count("port opened"), 1);
}

void ClockTest::noUnit_data()
{
    // The same test runs once for a read and once for a write.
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

    // The spy counts the unit's ticks, so it can show that the operation waited for none.
    QSignalSpy ticks(&rig.m.unit.ticker, &Ticker::ticked);
    QCOMPARE(write ? writeClock(rig.m) : readClock(rig.m), Outcome::NotConnected);

    QCOMPARE(rig.op.alerts, QStringList{Rig::noPortText()});
    QCOMPARE(clockFields(rig.m), fields);
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
    // No port: said at once, without waiting a single tick for a unit that
    // cannot answer.
    QCOMPARE(ticks.count(), 0);
}

void ClockTest::wakeUpNotReadyEndsSilently()
{
    // Wake-ups 1 and 2 are answered "!!", one for the read and one for the write.
    START_SIM(sim, "--wake-reply-at", "1=!!", "--wake-reply-at", "2=!!");
    Rig rig(sim.device());
    const QStringList fields{"13", "05", "24", "10", "45", "07"};
    setClockFields(rig.m, fields);

    QCOMPARE(readClock(rig.m), Outcome::NotConnected);
    QCOMPARE(writeClock(rig.m), Outcome::NotConnected);

    // An answer of "not ready" to a wake-up ends the operation with no alert, and the fields stay
    // as they were.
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
    // The rig is hurried once the simulator has sent six bytes.
    rig.hurryWhen(sentAtLeast(sim, 1 + 5)); // "!", then the five
    const QStringList fields{"01", "02", "03", "04", "05", "06"};
    setClockFields(rig.m, fields);

    QCOMPARE(readClock(rig.m), Outcome::NotConnected);

    // A reply cut short raises the notConnected alert and leaves the fields untouched.
    QCOMPARE(rig.op.alerts, QStringList{text::notConnected});
    QCOMPARE(clockFields(rig.m), fields);
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
}

void ClockTest::pcClockFillsTwoDigitFields_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("fields");

    // Each part is zero-padded to two digits, and only the last two digits of the year are shown:
    // 2000 gives "00" and 2099 gives "99".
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
    // The fields are filled with junk and blanks first, so every one of the six has to be
    // overwritten.
    setClockFields(rig.m, {"x", "", "y", "", "", "z"});

    fillPcClock(rig.m, now);

    QCOMPARE(clockFields(rig.m), fields);
    // Filling from the PC clock needs no confirmation and never opens the port.
    QVERIFY(rig.op.confirmations.isEmpty());
    QCOMPARE(rig.op.busyShown, 0);
}

void ClockTest::pcClockThenWrite()
{
    START_SIM(sim);
    Rig rig(sim.device());

    fillPcClock(rig.m, QDateTime(QDate(2024, 5, 3), QTime(7, 8, 9)));
    QCOMPARE(writeClock(rig.m), Outcome::Done);

    // 3 May 2024, 07:08:09 goes out as G240503070809.
    QCOMPARE(sentToUnit(sim), (QList<QByteArray>{"}", "G240503070809\r"}));
    QVERIFY(sim.notes().contains("clock set 240503070809"));
}

void ClockTest::busyWhileAnotherOperationRuns()
{
    Rig rig;
    // While this Hold exists the unit counts as taken. Both read and write return Busy before
    // asking or showing anything.
    Unit::Hold other(rig.m.unit);
    QCOMPARE(readClock(rig.m), Outcome::Busy);
    QCOMPARE(writeClock(rig.m), Outcome::Busy);
    QVERIFY(rig.op.confirmations.isEmpty());
    QVERIFY(rig.op.alerts.isEmpty());
    QCOMPARE(rig.op.busyShown, 0);
}

QTEST_GUILESS_MAIN(ClockTest)
#include "tst_clock.moc"
