// " Reset Block": the default header of the block named in Text2 goes into
// the header file, the editor and the unit, then the closing command.
#include "resettest.h"

#include "core/operator.h"
#include "reset/reset.h"

#include <QDir>

// Drives resetBlock against a simulated unit or no unit, checking what reaches the unit, the
// header file and the editor boxes for each outcome.
class ResetBlockTest : public QObject
{
    Q_OBJECT
private slots:
    void resetsBlock_data();
    void resetsBlock();
    void noUnitStillResetsTheFile();
    void unwritableHeaderFileIsReportedAndTheUnitStillReset();
    void firstWakeUpNotReadySkipsOnlyTheHeader();
    void silentAtClosingKeepsTheBlock();
    void refusedBeforeAnythingChanges_data();
    void refusedBeforeAnythingChanges();
    void busyWhileAnotherOperationRuns();
};

// The command head is "C", then the block number less one as two uppercase hex digits, then "000"
// and the client text; block 11 gives 10, "0A", so "C0A000CLIENT11". Block 5 typed as a single "5"
// is still accepted.
void ResetBlockTest::resetsBlock_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("block");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("realTick"); // the program's own 100 ms tick rather than the fast one

    QTest::newRow("1") << "01" << 1 << QByteArray("C00000CLIENT 1") << true;
    QTest::newRow("5 typed as '5'") << "5" << 5 << QByteArray("C04000CLIENT 5") << false;
    QTest::newRow("10") << "10" << 10 << QByteArray("C09000CLIENT10") << false;
    QTest::newRow("11") << "11" << 11 << QByteArray("C0A000CLIENT11") << false;
    QTest::newRow("17") << "17" << 17 << QByteArray("C10000CLIENT17") << false;
    QTest::newRow("30") << "30" << 30 << QByteArray("C1D000CLIENT30") << false;
}

void ResetBlockTest::resetsBlock()
{
    QFETCH(QString, typed);
    QFETCH(int, block);
    QFETCH(QByteArray, head);
    QFETCH(bool, realTick);

    START_SIM(sim);
    Rig rig(sim.device(), realTick ? Rig::Tick::Real : Rig::Tick::Fast);
    Manager &m = rig.m;
    // Another block holds a survey header; the editor shows block 3, typed over.
    QVERIFY(m.headerFile.write(12, surveyHeader()));
    editSomething(rig, 3);
    // Channel boxes are taken before the reset, because the reset must leave them as typed.
    const QStringList channels = channelTexts(rig);
    m.setField(EditorField::block, typed);

    QCOMPARE(resetBlock(m), Outcome::Done);

    // A successful reset asks exactly one confirmation, raises no alert, and ends with busy
    // cleared and the port closed.
    QCOMPARE(rig.op.confirmations, QStringList{text::memoryLost});
    QVERIFY(rig.op.alerts.isEmpty());
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());

    const QList<QByteArray> sent = sentToUnit(sim);
    // Four sends: a "}" wake-up, the header command, a second "}" wake-up, then the closing
    // command.
    QCOMPARE(sent.size(), 4);
    QCOMPARE(sent[0], QByteArray("}"));
    QVERIFY2(sent[1].startsWith(head), sent[1].constData());
    // 51 bytes: 6 for "C", the two hex digits and "000", 44 for the eleven default texts
    // (8+8+4+3+1+1+1+4+2+6+6), and 1 for the carriage return.
    QCOMPARE(sent[1].size(), 51);
    QCOMPARE(sent[1], defaultHeaderCommand(block));
    QCOMPARE(sent[2], QByteArray("}"));
    QCOMPARE(sent[3], QByteArray("b000F500\r"));
    // The simulator notes which header it received by the same two hex digits as the command.
    QVERIFY(sim.notes().contains(QStringLiteral("header ") + QString::fromLatin1(head.mid(1, 2))));
    QVERIFY(sim.notes().contains("closing"));

    // The PC: the record holds the whole default (date and time with their
    // two blanks), the survey in record 12 is kept; the editor shows the
    // block, and what was typed into it is gone, but not the channel boxes.
    QCOMPARE(storedRecord(rig, block), defaultHeader(block));
    // The date field is eight bytes, so the six-letter default is padded with two blanks.
    QCOMPARE(storedRecord(rig, block).value(BlockHeader::date), QByteArray("DDMMYY  "));
    // Resetting block 12 would itself overwrite the survey header, so the check on record 12
    // applies only to other blocks.
    if (block != 12)
        QCOMPARE(storedRecord(rig, 12), surveyHeader());
    QCOMPARE(m.editor.workingHeader, defaultHeader(block));
    QCOMPARE(m.field(EditorField::block), twoDigits(block));
    QCOMPARE(m.editor.currentBlock, block);
    QCOMPARE(headerBoxTexts(rig), defaultHeaderTexts(block));
    QCOMPARE(channelTexts(rig), channels);
}

// Without a unit the outcome is NotConnected with the no-port alert, yet the file record and the
// header boxes are still reset.
void ResetBlockTest::noUnitStillResetsTheFile()
{
    Rig rig;  // "Com 1" leads nowhere
    Manager &m = rig.m;
    QVERIFY(m.headerFile.write(7, surveyHeader()));
    editSomething(rig, 7);
    const QStringList channels = channelTexts(rig);

    QCOMPARE(resetBlock(m), Outcome::NotConnected);

    QCOMPARE(rig.op.alerts, QStringList{Rig::noPortText()});
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
    QCOMPARE(storedRecord(rig, 7), defaultHeader(7));
    // The block box reads "01" here while currentBlock stays 7, so a later save goes to block 7.
    QCOMPARE(m.field(EditorField::block), QStringLiteral("01"));
    QCOMPARE(headerBoxTexts(rig), defaultHeaderTexts(7));
    QCOMPARE(channelTexts(rig), channels);
    // The boxes hold block 7's header, and a later save must store them there.
    QCOMPARE(m.editor.currentBlock, 7);
}

// With a folder at the header file's path, the write failure only adds an alert; the unit still
// gets the full sequence and the outcome stays Done.
void ResetBlockTest::unwritableHeaderFileIsReportedAndTheUnitStillReset()
{
    START_SIM(sim);
    Rig rig(sim.device());
    // a folder where the header file should be: nothing can be written
    const QString folder = rig.dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkdir(folder));
    rig.m.headerFile.setPath(folder);
    rig.m.setField(EditorField::block, "03");

    QCOMPARE(resetBlock(rig.m), Outcome::Done);

    QCOMPARE(rig.op.alerts.size(), 1);
    QVERIFY2(rig.op.alerts.first().startsWith("Attention: the header file ")
                 && rig.op.alerts.first().endsWith(" is a folder"),
             qPrintable(rig.op.alerts.first()));
    QCOMPARE(sentToUnit(sim), (QList<QByteArray>{"}", defaultHeaderCommand(3), "}", "b000F500\r"}));
    QVERIFY(!rig.op.busy);
}

void ResetBlockTest::firstWakeUpNotReadySkipsOnlyTheHeader()
{
    // The simulator answers "!!" to the first wake-up, so the header command is skipped but the
    // second wake-up and closing are still sent, giving Incomplete.
    START_SIM(sim, "--wake-reply-at", "1=!!");
    Rig rig(sim.device());
    rig.m.setField(EditorField::block, "08");

    QCOMPARE(resetBlock(rig.m), Outcome::Incomplete);

    QVERIFY(rig.op.alerts.isEmpty());
    QCOMPARE(sentToUnit(sim), (QList<QByteArray>{"}", "}", "b000F500\r"}));
    // The PC side is reset even though the unit never got the header.
    QCOMPARE(storedRecord(rig, 8), defaultHeader(8));
    QCOMPARE(rig.m.field(EditorField::block), QStringLiteral("08"));
    QCOMPARE(headerBoxTexts(rig), defaultHeaderTexts(8));
    QVERIFY(!rig.op.busy);
}

void ResetBlockTest::silentAtClosingKeepsTheBlock()
{
    // The second wake-up gets no answer, so the closing command is never sent and the outcome is
    // NotConnected, though the header was already sent and the boxes reset.
    START_SIM(sim, "--wake-silent-at", "2");
    Rig rig(sim.device());
    rig.m.setField(EditorField::block, "04");

    QCOMPARE(resetBlock(rig.m), Outcome::NotConnected);

    QCOMPARE(rig.op.alerts, QStringList{text::notConnected});
    QCOMPARE(sentToUnit(sim), (QList<QByteArray>{"}", defaultHeaderCommand(4), "}"}));
    QCOMPARE(rig.m.field(EditorField::block), QStringLiteral("04"));
    QCOMPARE(rig.m.editor.currentBlock, 4);
    QCOMPARE(headerBoxTexts(rig), defaultHeaderTexts(4));
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
}

// An empty box asks for a number; "0", "00", "31", "99", letters and a blank are all refused,
// leaving 1 to 30. The last row is a valid block whose confirmation is declined.
void ResetBlockTest::refusedBeforeAnythingChanges_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("alert");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("empty") << "" << true << text::insertBlockNumber << Outcome::BadInput;
    QTest::newRow("0") << "0" << true << text::incorrectBlockNumber << Outcome::BadInput;
    QTest::newRow("00") << "00" << true << text::incorrectBlockNumber << Outcome::BadInput;
    QTest::newRow("31") << "31" << true << text::incorrectBlockNumber << Outcome::BadInput;
    QTest::newRow("99") << "99" << true << text::incorrectBlockNumber << Outcome::BadInput;
    QTest::newRow("letters") << "ab" << true << text::incorrectBlockNumber << Outcome::BadInput;
    QTest::newRow("blank") << " " << true << text::incorrectBlockNumber << Outcome::BadInput;
    QTest::newRow("cancelled") << "06" << false << QString() << Outcome::Cancelled;
}

void ResetBlockTest::refusedBeforeAnythingChanges()
{
    QFETCH(QString, typed);
    QFETCH(bool, confirm);
    QFETCH(QString, alert);
    QFETCH(Outcome, outcome);

    Rig rig;
    Manager &m = rig.m;
    QVERIFY(m.headerFile.write(6, surveyHeader()));
    editSomething(rig, 6);
    m.setField(EditorField::block, typed);
    const QByteArray file = fileBytes(m.headerFile.path());
    const QStringList boxes = headerBoxTexts(rig) + channelTexts(rig);
    // The operator stub's queued answer is used for the one confirmation question.
    rig.op.answers = {confirm};

    QCOMPARE(resetBlock(m), outcome);

    QCOMPARE(rig.op.alerts, alert.isEmpty() ? QStringList() : QStringList{alert});
    // Input is checked before confirming: refused rows ask nothing, the cancelled row asks once.
    QCOMPARE(rig.op.confirmations.size(), alert.isEmpty() ? 1 : 0);
    QCOMPARE(rig.op.busyShown, 0);  // the port was never opened
    QCOMPARE(fileBytes(m.headerFile.path()), file);
    QCOMPARE(headerBoxTexts(rig) + channelTexts(rig), boxes);
    // The typed text stays as typed, not rewritten to two digits, and the current block stays 6.
    QCOMPARE(m.field(EditorField::block), typed);
    QCOMPARE(m.editor.currentBlock, 6);
}

void ResetBlockTest::busyWhileAnotherOperationRuns()
{
    Rig rig;
    const QByteArray file = fileBytes(rig.m.headerFile.path());
    // While the unit is held elsewhere, both resetBlock and totalReset return Busy at once, with
    // no question, no alert, no busy display and the header file unchanged.
    Unit::Hold other(rig.m.unit);
    QCOMPARE(resetBlock(rig.m), Outcome::Busy);
    QCOMPARE(totalReset(rig.m), Outcome::Busy);
    QVERIFY(rig.op.confirmations.isEmpty());
    QVERIFY(rig.op.alerts.isEmpty());
    QCOMPARE(rig.op.busyShown, 0);
    QCOMPARE(fileBytes(rig.m.headerFile.path()), file);
}

QTEST_GUILESS_MAIN(ResetBlockTest)
#include "tst_resetblock.moc"
