// "Set Block" and "Set All" through the simulator on its pseudo-terminal:
// the bytes on the line, the pauses, the header file and the editor after
// each ending.

#include "testkit.h"

#include "simprocess.h"

#include "core/operator.h"
#include "form/editor.h"
#include "form/editorio.h"
#include "headers/programming.h"

#include <QDir>

namespace {

using F = BlockHeader::Field;

const QByteArray wake = "}";
const QByteArray closing = "b000F500\r";

// The header write command of block n as the unit must receive it: the
// address, the ten fields (date and time six characters) and a carriage return.
QByteArray headerCommand(int n, const BlockHeader &h)
{
    QByteArray c = "C" + QByteArray::number(n - 1, 16).toUpper().rightJustified(2, '0') + "000";
    for (F f : {F::client, F::site, F::tubeNo, F::depth, F::step, F::guidesNo, F::north, F::readoutNo})
        c += h.value(f);
    c += h.value(F::date).left(6) + h.value(F::time).left(6);
    return c + '\r';
}

QList<QByteArray> withoutWakeUps(const QList<QByteArray> &commands)
{
    QList<QByteArray> out;
    for (const QByteArray &c : commands)
        if (c != wake)
            out << c;
    return out;
}

// Milliseconds between the end of the first line `command` and the next wake-up.
qint64 pauseAfter(const SimProcess &sim, const QByteArray &command)
{
    QByteArray seen;
    qint64 sentAt = -1;
    for (const SimLogEntry &e : sim.log()) {
        if (!e.fromPc)
            continue;
        if (sentAt >= 0 && e.bytes.startsWith('}'))
            return e.ms - sentAt;
        seen += e.bytes;
        if (sentAt < 0 && seen.contains(command))
            sentAt = e.ms;
    }
    return -1;
}

} // namespace

class HeaderProgrammingTest : public QObject
{
    Q_OBJECT

private slots:
    void setBlockAfterStartUp();
    void setBlockAddresses_data();
    void setBlockAddresses();
    void setBlockOfAnotherBlock();
    void setBlockCancelled();
    void setBlockRefusesBlockNumbers_data();
    void setBlockRefusesBlockNumbers();
    void setBlockWakeUpFaults_data();
    void setBlockWakeUpFaults();
    void shortDateGoesOutAsSixCharacters();
    void setAll_data();
    void setAll();
    void setAllCancelled();
    void refusedWhenTheHeaderFileIsCutShort();
};

void HeaderProgrammingTest::setBlockAfterStartUp()
{
    START_SIM(sim, {});
    Rig rig(sim.device(), Rig::Tick::Real); // the program's own tick, once

    QCOMPARE(::setBlock(rig.m), Outcome::Done);
    QVERIFY(sim.waitForNote("closing"));
    const QByteArray example = "C00000" "CLIENT 1" "SITE0000" "T   " "000" "0" "1" "2" "+000" "00"
                               "DDMMYY" "hhmmss" "\r";
    QCOMPARE(example.size(), 51);
    QCOMPARE(sim.commands(), (QList<QByteArray>{wake, example, wake, closing}));
    QVERIFY(sim.notes().contains("header 00"));
    // A pause of 4 ticks (0.3 to 0.4 s) before the second wake-up.
    const qint64 pause = pauseAfter(sim, example);
    QVERIFY2(pause >= 250, qPrintable(QString::number(pause)));

    QCOMPARE(rig.op.confirmations, QStringList{text::memoryLost});
    QVERIFY(rig.op.alerts.isEmpty());
    QCOMPARE(rig.op.busyShown, 1);
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
    QCOMPARE(rig.m.editor.currentBlock, 1);
    QCOMPARE(rig.m.field(EditorField::block), QStringLiteral("01"));
    QCOMPARE(rig.m.field(EditorField::client), QStringLiteral("CLIENT 1"));
    QCOMPARE(storedRecord(rig, 1), defaultHeader(1));
}

void HeaderProgrammingTest::setBlockAddresses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("block");
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("block 11") << "11" << 11 << QByteArray("C0A000");
    QTest::newRow("block 16") << "16" << 16 << QByteArray("C0F000");
    QTest::newRow("block 17") << "17" << 17 << QByteArray("C10000");
    QTest::newRow("block 30") << "30" << 30 << QByteArray("C1D000");
    QTest::newRow("one digit typed") << "9" << 9 << QByteArray("C08000");
}

void HeaderProgrammingTest::setBlockAddresses()
{
    QFETCH(QString, typed);
    QFETCH(int, block);
    QFETCH(QByteArray, address);

    START_SIM(sim, {});
    Rig rig(sim.device());
    rig.m.setField(EditorField::block, typed);
    QCOMPARE(::setBlock(rig.m), Outcome::Done);
    QVERIFY(sim.waitForNote("closing"));
    const QList<QByteArray> sent = sim.commands();
    QCOMPARE(sent.size(), 4);
    QVERIFY(sent[1].startsWith(address));
    QCOMPARE(sent[1], headerCommand(block, defaultHeader(block)));
    QVERIFY(sim.notes().contains("header " + address.mid(1, 2)));
    QCOMPARE(rig.m.editor.currentBlock, block);
    QCOMPARE(rig.m.field(EditorField::block), twoDigits(block));
}

void HeaderProgrammingTest::setBlockOfAnotherBlock()
{
    // The editor shows block 3, "07" is typed: the editor goes into record 3,
    // then block 7's stored header is loaded and sent to block 7.
    START_SIM(sim, {});
    Rig rig(sim.device());
    QCOMPARE(stepBlock(rig.m, 1), Outcome::Done);
    QCOMPARE(stepBlock(rig.m, 1), Outcome::Done);
    BlockHeader seven = defaultHeader(7);
    seven.setValue(F::site, "STORED7");
    QVERIFY(rig.m.headerFile.write(7, seven));
    rig.m.setField(EditorField::client, "EDITED3");
    rig.m.setField(EditorField::zero2, "-0.5000");
    rig.m.setField(EditorField::block, "07");

    QCOMPARE(::setBlock(rig.m), Outcome::Done);
    QVERIFY(sim.waitForNote("closing"));
    QCOMPARE(storedRecord(rig, 3).value(F::client), QByteArray("EDITED3 "));
    QCOMPARE(storedRecord(rig, 3).value(F::zero2), QByteArray("-0.5000"));
    QCOMPARE(sim.commands(), (QList<QByteArray>{wake, headerCommand(7, seven), wake, closing}));
    QCOMPARE(storedRecord(rig, 7), seven);
    // The editor ends on block 7 with all of its fields.
    QCOMPARE(rig.m.editor.currentBlock, 7);
    QCOMPARE(rig.m.field(EditorField::block), QStringLiteral("07"));
    QCOMPARE(rig.m.field(EditorField::client), QStringLiteral("CLIENT 7"));
    QCOMPARE(rig.m.field(EditorField::site), QStringLiteral("STORED7 "));
    QCOMPARE(rig.m.field(EditorField::zero2), QStringLiteral("+0.0000"));
}

void HeaderProgrammingTest::setBlockCancelled()
{
    START_SIM(sim, {});
    Rig rig(sim.device());
    rig.op.answers = {false};
    rig.m.setField(EditorField::client, "KEPT");
    QCOMPARE(::setBlock(rig.m), Outcome::Cancelled);
    // The editor is already stored; the port was never opened.
    QCOMPARE(storedRecord(rig, 1).value(F::client), QByteArray("KEPT    "));
    QCOMPARE(rig.op.confirmations, QStringList{text::memoryLost});
    QCOMPARE(rig.op.busyShown, 0);
    QVERIFY(sim.markLog()); // the simulator has logged everything sent so far
    QVERIFY(sim.received().isEmpty());
    QVERIFY(!sim.notes().contains("port opened"));
    QCOMPARE(rig.m.field(EditorField::client), QStringLiteral("KEPT"));
}

void HeaderProgrammingTest::setBlockRefusesBlockNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << text::insertBlockNumber;
    QTest::newRow("31") << "31" << text::incorrectBlockNumber;
    QTest::newRow("00") << "00" << text::incorrectBlockNumber;
    QTest::newRow("no number") << "x7" << text::incorrectBlockNumber;
}

void HeaderProgrammingTest::setBlockRefusesBlockNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);

    START_SIM(sim, {});
    Rig rig(sim.device());
    QCOMPARE(stepBlock(rig.m, 1), Outcome::Done);
    rig.m.setField(EditorField::client, "EDITED2");
    rig.m.setField(EditorField::block, typed);
    const QByteArray fileBefore = fileBytes(rig.m.headerFile.path());

    QCOMPARE(::setBlock(rig.m), Outcome::BadInput);
    QCOMPARE(rig.op.alerts, QStringList{message});
    QVERIFY(rig.op.confirmations.isEmpty());
    // The editor went into its own record 2, as on any Set Block, and nothing
    // else changed: no record beyond 30, no block outside 1 to 30.
    QCOMPARE(storedRecord(rig, 2).value(F::client), QByteArray("EDITED2 "));
    QCOMPARE(fileBytes(rig.m.headerFile.path()).size(), fileBefore.size());
    QCOMPARE(rig.m.editor.currentBlock, 2);
    QCOMPARE(rig.m.field(EditorField::block), typed);
    QVERIFY(sim.markLog()); // the simulator has logged everything sent so far
    QVERIFY(sim.received().isEmpty());

    // The next "+" goes to block 3.
    QCOMPARE(stepBlock(rig.m, 1), Outcome::Done);
    QCOMPARE(rig.m.editor.currentBlock, 3);
    QCOMPARE(fileBytes(rig.m.headerFile.path()).size(), 30 * 77);
}

void HeaderProgrammingTest::setBlockWakeUpFaults_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<QByteArray>>("sent");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("text2");

    const QByteArray five = headerCommand(5, defaultHeader(5));
    QTest::newRow("first wake-up answered !!") << QStringList{"--wake-reply-at", "1=!!"}
                                               << QList<QByteArray>{wake, wake, closing}
                                               << int(Outcome::Incomplete) << "05";
    QTest::newRow("second wake-up answered ?") << QStringList{"--wake-reply-at", "2=?"}
                                               << QList<QByteArray>{wake, five, wake}
                                               << int(Outcome::Incomplete) << "05";
    QTest::newRow("first wake-up silent") << QStringList{"--wake-silent-at", "1"}
                                          << QList<QByteArray>{wake}
                                          << int(Outcome::NotConnected) << "01";
    QTest::newRow("second wake-up silent") << QStringList{"--wake-silent-at", "2"}
                                           << QList<QByteArray>{wake, five, wake}
                                           << int(Outcome::NotConnected) << "05";
}

void HeaderProgrammingTest::setBlockWakeUpFaults()
{
    QFETCH(QStringList, args);
    QFETCH(QList<QByteArray>, sent);
    QFETCH(int, outcome);
    QFETCH(QString, text2);

    START_SIM(sim, args);
    Rig rig(sim.device());
    if (args.contains(QStringLiteral("--wake-silent-at")))
        rig.hurryWhen(noted(sim, QStringLiteral("wake silent")));
    rig.m.setField(EditorField::block, "05");
    QCOMPARE(int(setBlock(rig.m)), outcome);
    QVERIFY(sim.markLog()); // the simulator has logged everything sent so far
    QCOMPARE(sim.commands(), sent);
    const bool silent = outcome == int(Outcome::NotConnected);
    QCOMPARE(rig.op.alerts, silent ? QStringList{text::notConnected} : QStringList{});
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
    QCOMPARE(rig.m.field(EditorField::block), text2);
    // The boxes show block 5's header, and the editor knows it: a "+" stores
    // them as record 5, never as another block.
    QCOMPARE(rig.m.field(EditorField::client), QStringLiteral("CLIENT 5"));
    QCOMPARE(rig.m.editor.currentBlock, 5);
    QCOMPARE(stepBlock(rig.m, 1), Outcome::Done);
    QCOMPARE(storedRecord(rig, 1), defaultHeader(1));
    QCOMPARE(storedRecord(rig, 5).value(F::client), QByteArray("CLIENT 5"));
}

void HeaderProgrammingTest::shortDateGoesOutAsSixCharacters()
{
    START_SIM(sim, {});
    Rig rig(sim.device());
    rig.m.setField(EditorField::date, "1205");
    rig.m.setField(EditorField::time, "9");
    QCOMPARE(::setBlock(rig.m), Outcome::Done);
    QVERIFY(sim.waitForNote("closing"));
    const QByteArray command = sim.commands().value(1);
    QCOMPARE(command.size(), 51);
    QVERIFY(command.endsWith("00" "1205  " "9     " "\r"));
    QCOMPARE(storedRecord(rig, 1).value(F::date), QByteArray("1205    "));
    QCOMPARE(rig.m.field(EditorField::date), QStringLiteral("1205  "));
    QCOMPARE(rig.m.field(EditorField::time), QStringLiteral("9     "));
}

void HeaderProgrammingTest::setAll_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<int>>("blocks"); // the blocks whose command went out
    QTest::addColumn<int>("wakeUps");
    QTest::addColumn<bool>("closed");       // the closing command went out
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("text3");     // what the editor shows at the end
    QTest::addColumn<int>("block");         // and the block it is on

    QList<int> all;
    for (int k = 1; k <= 30; ++k)
        all << k;
    QList<int> butFive = all;
    butFive.removeOne(5);
    QTest::newRow("every wake-up answered") << QStringList{} << all << 31 << true << int(Outcome::Done)
                                            << "edited  " << 1;
    QTest::newRow("block 5 answered ??") << QStringList{"--wake-reply-at", "5=??"} << butFive << 31 << true
                                         << int(Outcome::Incomplete) << "edited  " << 1;
    QTest::newRow("unit stops answering at block 11")
        << QStringList{"--wake-silent-at", "11"} << all.mid(0, 10) << 11 << false
        << int(Outcome::NotConnected) << "CLIENT11" << 11;
}

void HeaderProgrammingTest::setAll()
{
    QFETCH(QStringList, args);
    QFETCH(QList<int>, blocks);
    QFETCH(int, wakeUps);
    QFETCH(bool, closed);
    QFETCH(int, outcome);
    QFETCH(QString, text3);
    QFETCH(int, block);

    START_SIM(sim, args);
    Rig rig(sim.device());
    if (args.contains(QStringLiteral("--wake-silent-at")))
        rig.hurryWhen(noted(sim, QStringLiteral("wake silent")));
    // The ten header fields of the editor go into record 1 first; the
    // channel boxes do not.
    rig.m.setField(EditorField::client, "edited");
    rig.m.setField(EditorField::date, "1205");
    rig.m.setField(EditorField::gain1, "+7.0000");
    BlockHeader one = defaultHeader(1);
    one.setValue(F::client, "edited");
    one.setValue(F::date, "1205");

    QCOMPARE(int(::setAll(rig.m)), outcome);
    QVERIFY(sim.markLog()); // the simulator has logged everything sent so far
    QCOMPARE(storedRecord(rig, 1), one);

    QList<QByteArray> expected;
    for (int k : blocks)
        expected << headerCommand(k, k == 1 ? one : defaultHeader(k));
    if (closed)
        expected << closing;
    QCOMPARE(withoutWakeUps(sim.commands()), expected);
    QCOMPARE(sim.commands().count(wake), wakeUps);
    QCOMPARE(rig.op.confirmations, QStringList{text::memoryLost});
    QCOMPARE(rig.op.alerts, closed ? QStringList{} : QStringList{text::notConnected});
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());

    // Either way Text2 shows "01"; after a normal end the editor shows block 1
    // with all its fields, after a failure the boxes keep the block that
    // failed, and "+" stores them as that block.
    QCOMPARE(rig.m.field(EditorField::block), QStringLiteral("01"));
    QCOMPARE(rig.m.field(EditorField::client), text3);
    QCOMPARE(rig.m.editor.currentBlock, block);
    if (closed) {
        QCOMPARE(rig.m.field(EditorField::date), QStringLiteral("1205  "));
        QCOMPARE(rig.m.field(EditorField::gain1), QStringLiteral("+1.0000"));
    } else {
        QCOMPARE(stepBlock(rig.m, 1), Outcome::Done);
        QCOMPARE(storedRecord(rig, 1), one);
        QCOMPARE(storedRecord(rig, block).value(F::client), defaultHeader(block).value(F::client));
    }
}

void HeaderProgrammingTest::setAllCancelled()
{
    START_SIM(sim, {});
    Rig rig(sim.device());
    rig.op.answers = {false};
    rig.m.setField(EditorField::client, "NOTSAVED");
    const QByteArray before = fileBytes(rig.m.headerFile.path());
    QCOMPARE(::setAll(rig.m), Outcome::Cancelled);
    QCOMPARE(fileBytes(rig.m.headerFile.path()), before);
    QCOMPARE(rig.op.busyShown, 0);
    QVERIFY(sim.markLog()); // the simulator has logged everything sent so far
    QVERIFY(sim.received().isEmpty());
    QCOMPARE(rig.m.field(EditorField::client), QStringLiteral("NOTSAVED"));
}

void HeaderProgrammingTest::refusedWhenTheHeaderFileIsCutShort()
{
    // Another program cut the header file to 20 records: nothing that would
    // send a header it cannot read goes out.
    START_SIM(sim, {});
    Rig rig(sim.device());
    {
        QFile f(rig.m.headerFile.path());
        QVERIFY(f.resize(20 * 77));
    }
    const QString message = QStringLiteral("Attention: the header file %1 cannot be read")
                                .arg(QDir::toNativeSeparators(rig.m.headerFile.path()));
    QCOMPARE(::setAll(rig.m), Outcome::BadInput);
    QCOMPARE(rig.op.alerts, QStringList{message});
    rig.m.setField(EditorField::block, "25");
    QCOMPARE(::setBlock(rig.m), Outcome::BadInput);
    QCOMPARE(rig.op.alerts, (QStringList{message, message}));
    QVERIFY(rig.op.confirmations.isEmpty());
    QCOMPARE(rig.m.editor.currentBlock, 1);
    QVERIFY(sim.markLog()); // the simulator has logged everything sent so far
    QVERIFY(sim.received().isEmpty());
    QCOMPARE(fileBytes(rig.m.headerFile.path()).size(), 20 * 77);
}

QTEST_GUILESS_MAIN(HeaderProgrammingTest)
#include "tst_headerprogramming.moc"
