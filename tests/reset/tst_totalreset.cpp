// " Total Reset": the 30 default headers into the header file, then into the
// unit block by block, then one closing command.
#include "resettest.h"

#include "core/operator.h"
#include "reset/reset.h"

namespace {

// The header file as the start-up leaves it: the 30 defaults, nothing else.
QByteArray defaultFile()
{
    // The expected file is the 30 default records joined in block order, so comparing the whole
    // file catches a wrong order, a missing block or any extra bytes.
    QByteArray all;
    for (int n = 1; n <= 30; ++n)
        all += defaultHeader(n).record();
    return all;
}

// What a run that every wake-up answers "!" sends, but for the blocks in `skipped`.
QList<QByteArray> fullRun(const QList<int> &skipped = {})
{
    // Each block gets its wake-up "}" and then its header command; a skipped block keeps its
    // wake-up but loses the command. fullRun() has 30 × 2 + 2 = 62 entries, and fullRun({5}) has
    // 61.
    QList<QByteArray> sent;
    for (int n = 1; n <= 30; ++n) {
        sent << "}";
        if (!skipped.contains(n))
            sent << defaultHeaderCommand(n);
    }
    // The closing command gets its own wake-up after block 30.
    sent << "}" << "b000F500\r";
    return sent;
}

} // namespace

class TotalResetTest : public QObject
{
    Q_OBJECT
private slots:
    void resetsEveryBlockInOrder();
    void blockNotReadyIsSkippedAlone();
    void unitSilentAtBlock11();
    void noUnitStillResetsTheFile();
    void cancelledChangesNothing();
};

void TotalResetTest::resetsEveryBlockInOrder()
{
    START_SIM(sim);
    Rig rig(sim.device());
    Manager &m = rig.m;
    // Blocks 12 and 30 are overwritten and block 12 is edited, so the run has to put both the file
    // and the editor back on the defaults.
    QVERIFY(m.headerFile.write(12, surveyHeader()));
    QVERIFY(m.headerFile.write(30, surveyHeader()));
    editSomething(rig, 12);

    QCOMPARE(totalReset(m), Outcome::Done);

    // The memoryLost question is the only confirmation, and it is asked once.
    QCOMPARE(rig.op.confirmations, QStringList{text::memoryLost});
    QVERIFY(rig.op.alerts.isEmpty());
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());

    const QList<QByteArray> sent = sentToUnit(sim);
    QCOMPARE(sent, fullRun());
    // Index 0 is block 1's wake-up, so index 1 is its command. Block 30's command is at 2 × 29 + 1
    // = 59 and starts "C1D", which is 29 in hex, the block number minus one.
    QVERIFY(sent[1].startsWith("C00000CLIENT 1"));
    QVERIFY(sent[59].startsWith("C1D000CLIENT30"));
    // Every entry sent is a wake-up, a 51-byte header command or the closing command.
    for (const QByteArray &c : sent)
        QVERIFY(c == "}" || c.size() == 51 || c == "b000F500\r");
    QCOMPARE(sim.notes().count("closing"), 1);
    // The simulator logs one "header" note for each of the 30 commands it took.
    QCOMPARE(sim.notes().filter(QRegularExpression("^header ")).size(), 30);

    // The file and all sixteen boxes are on the defaults, block 1 shown.
    QCOMPARE(fileBytes(m.headerFile.path()), defaultFile());
    // After the run the editor is back on block 1.
    QCOMPARE(m.editor.currentBlock, 1);
    QCOMPARE(m.field(EditorField::block), QStringLiteral("01"));
    QCOMPARE(headerBoxTexts(rig), defaultHeaderTexts(1));
    // The channel boxes show the default gains, zeros and point.
    QCOMPARE(texts(rig, {EditorField::gain1, EditorField::gain2, EditorField::zero1, EditorField::zero2, EditorField::point}),
             (QStringList{"+1.0000", "+1.0000", "+0.0000", "+0.0000", "0"}));
    QCOMPARE(m.editor.workingHeader, defaultHeader(1));
}

void TotalResetTest::blockNotReadyIsSkippedAlone()
{
    // Only wake-up 5, the one for block 5, is answered "!!". That block is skipped, the result is
    // Incomplete, no alert is raised, and every other block and the closing command still go out.
    START_SIM(sim, "--wake-reply-at", "5=!!");
    Rig rig(sim.device());

    QCOMPARE(totalReset(rig.m), Outcome::Incomplete);

    QVERIFY(rig.op.alerts.isEmpty());
    QCOMPARE(sentToUnit(sim), fullRun({5}));
    QCOMPARE(rig.m.field(EditorField::block), QStringLiteral("01"));
    QCOMPARE(headerBoxTexts(rig), defaultHeaderTexts(1));
    QVERIFY(!rig.op.busy);
}

void TotalResetTest::unitSilentAtBlock11()
{
    // No reply comes to wake-up 11, the one for block 11.
    START_SIM(sim, "--wake-silent-at", "11");
    Rig rig(sim.device());
    Manager &m = rig.m;
    editSomething(rig, 2);
    const QStringList channels = channelTexts(rig);

    QCOMPARE(totalReset(m), Outcome::NotConnected);

    QCOMPARE(rig.op.alerts, QStringList{text::notConnected});
    // The first 20 entries are the wake-ups and commands for blocks 1 to 10. The "}" added after
    // them is block 11's wake-up, which gets no answer.
    QList<QByteArray> expected = fullRun().mid(0, 20);
    expected << "}";
    QCOMPARE(sentToUnit(sim), expected);  // blocks 1 to 10, no closing command
    // The file is on all 30 defaults even though the unit stopped at block 11.
    QCOMPARE(fileBytes(m.headerFile.path()), defaultFile());
    QCOMPARE(m.field(EditorField::block), QStringLiteral("01"));
    // The block field shows "01" while the header boxes hold block 11's defaults, and the channel
    // boxes keep the texts from before the run.
    QCOMPARE(headerBoxTexts(rig), defaultHeaderTexts(11));
    QCOMPARE(channelTexts(rig), channels);
    QCOMPARE(m.editor.currentBlock, 11);  // names the header the boxes hold
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
}

void TotalResetTest::noUnitStillResetsTheFile()
{
    // A Rig built without a simulator device has no port to open.
    Rig rig;
    Manager &m = rig.m;
    QVERIFY(m.headerFile.write(1, surveyHeader()));
    QVERIFY(m.headerFile.write(29, surveyHeader()));
    editSomething(rig, 29);

    QCOMPARE(totalReset(m), Outcome::NotConnected);

    // With no port the alert is the port text, not notConnected, and the file is still reset.
    QCOMPARE(rig.op.alerts, QStringList{Rig::noPortText()});
    QCOMPARE(fileBytes(m.headerFile.path()), defaultFile());
    QCOMPARE(m.field(EditorField::block), QStringLiteral("01"));
    QCOMPARE(headerBoxTexts(rig), defaultHeaderTexts(1));
    QVERIFY(!rig.op.busy);
}

void TotalResetTest::cancelledChangesNothing()
{
    Rig rig;
    Manager &m = rig.m;
    QVERIFY(m.headerFile.write(3, surveyHeader()));
    editSomething(rig, 3);
    const QByteArray file = fileBytes(m.headerFile.path());
    const QStringList boxes = headerBoxTexts(rig) + channelTexts(rig);
    // The first confirmation is answered "no".
    rig.op.answers = {false};

    QCOMPARE(totalReset(m), Outcome::Cancelled);

    QCOMPARE(rig.op.confirmations, QStringList{text::memoryLost});
    // Cancelling before the port opens means the busy indicator is never shown.
    QCOMPARE(rig.op.busyShown, 0);
    QVERIFY(rig.op.alerts.isEmpty());
    QCOMPARE(fileBytes(m.headerFile.path()), file);
    QCOMPARE(headerBoxTexts(rig) + channelTexts(rig), boxes);
    // The block field still shows the "03" left there by editSomething.
    QCOMPARE(m.field(EditorField::block), QStringLiteral("03"));
}

QTEST_GUILESS_MAIN(TotalResetTest)
#include "tst_totalreset.moc"
