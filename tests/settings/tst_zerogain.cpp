// "Reset G/Z": the editor stored, the five channel boxes on the defaults, and
// one "D" command for each of the 30 blocks, each after its own wake-up.
#include "settingstest.h"

#include "core/operator.h"
#include "core/blockheader.h"
#include "settings/settings.h"

namespace {

const QStringList defaults{"+1.0000", "+0.0000", "+1.0000", "+0.0000", "0"};

// The channel boxes in the order the command carries them.
QStringList channelTexts(const Manager &m)
{
    QStringList list;
    for (EditorField b : {EditorField::gain1, EditorField::zero1, EditorField::gain2, EditorField::zero2, EditorField::point})
        list << m.field(b);
    return list;
}

// The command for block index k with the default values, carriage return included.
QByteArray defaultCommand(int k)
{
    return "D" + QByteArray::number(k, 16).toUpper().rightJustified(2, '0') + "000"
        + "+1.0000+0.0000+1.0000+0.00000\r";
}

// The editor on block 7, its header and channel boxes typed over.
void editBlock7(Manager &m)
{
    m.editor.currentBlock = 7;
    m.setField(EditorField::block, "07");
    m.setField(EditorField::client, "EDITED  ");
    m.setField(EditorField::gain1, "+2.0000");
    m.setField(EditorField::zero1, "-0.5000");
    m.setField(EditorField::gain2, "+3.0000");
    m.setField(EditorField::zero2, "+0.2500");
    m.setField(EditorField::point, "1");
}

// Record 7 as the edited editor stores it.
BlockHeader editedRecord7()
{
    BlockHeader h = defaultHeader(7);
    h.setValue(BlockHeader::client, "EDITED  ");
    h.setValue(BlockHeader::gain1, "+2.0000");
    h.setValue(BlockHeader::zero1, "-0.5000");
    h.setValue(BlockHeader::gain2, "+3.0000");
    h.setValue(BlockHeader::zero2, "+0.2500");
    h.setValue(BlockHeader::point, "1");
    return h;
}

BlockHeader record(const Manager &m, int n)
{
    BlockHeader h;
    m.headerFile.read(n, h);
    return h;
}

} // namespace

class ZeroGainTest : public QObject
{
    Q_OBJECT
private slots:
    void resetsAllBlocks();
    void cancelAfterTheSave();
    void skipsNotReadyBlockAndStopsWhenUnitGoes();
    void noUnit();
    void busyWhileAnotherOperationRuns();
};

void ZeroGainTest::resetsAllBlocks()
{
    START_SIM(sim);
    Rig rig(sim.device());
    Manager &m = rig.m;
    editBlock7(m);

    QCOMPARE(resetZeroGain(m), Outcome::Done);

    QCOMPARE(rig.op.confirmations, QStringList{text::defaultZeroGain});
    QVERIFY(rig.op.alerts.isEmpty());
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());

    const QList<QByteArray> sent = sentToUnit(sim);
    QList<QByteArray> expected;
    for (int k = 0; k < 30; ++k)
        expected << "}" << defaultCommand(k);
    QCOMPARE(sent, expected);
    QCOMPARE(sent[1], QByteArray("D00000+1.0000+0.0000+1.0000+0.00000\r"));
    QCOMPARE(sent[59], QByteArray("D1D000+1.0000+0.0000+1.0000+0.00000\r"));
    QVERIFY(sent[2 * 10 + 1].startsWith("D0A000"));
    QVERIFY(sent[2 * 15 + 1].startsWith("D0F000"));
    QVERIFY(sent[2 * 16 + 1].startsWith("D10000"));
    for (int k = 0; k < 30; ++k)
        QCOMPARE(sent[2 * k + 1].size(), 36);
    QCOMPARE(sim.notes().filter(QRegularExpression("^zerogain ")).size(), 30);

    // The editor was stored as block 7 first; the run leaves the editor on
    // block 7 with the defaults in its channel boxes, and the file alone.
    QCOMPARE(record(m, 7), editedRecord7());
    QCOMPARE(record(m, 8), defaultHeader(8));
    QCOMPARE(channelTexts(m), defaults);
    QCOMPARE(m.editor.currentBlock, 7);
    QCOMPARE(m.field(EditorField::block), QStringLiteral("07"));
    QCOMPARE(m.field(EditorField::client), QStringLiteral("EDITED  "));
}

void ZeroGainTest::cancelAfterTheSave()
{
    START_SIM(sim);
    Rig rig(sim.device());
    Manager &m = rig.m;
    editBlock7(m);
    const QStringList channels = channelTexts(m);
    rig.op.answers = {false};

    QCOMPARE(resetZeroGain(m), Outcome::Cancelled);

    QCOMPARE(record(m, 7), editedRecord7());
    QCOMPARE(channelTexts(m), channels);
    QCOMPARE(rig.op.busyShown, 0);
    QVERIFY(sim.markLog()); // the simulator has logged everything sent so far
    QVERIFY(!sim.notes().contains("port opened"));
    QVERIFY(sim.received().isEmpty());
}

void ZeroGainTest::skipsNotReadyBlockAndStopsWhenUnitGoes()
{
    // Block index 2's wake-up is answered "!!"; after five commands the unit is gone.
    START_SIM(sim, "--wake-reply-at", "3=!!", "--hangup-after", "5");
    Rig rig(sim.device());
    Manager &m = rig.m;
    editBlock7(m);

    QCOMPARE(resetZeroGain(m), Outcome::NotConnected);

    QCOMPARE(rig.op.alerts, QStringList{text::notConnected});
    QList<QByteArray> expected;
    for (int k : {0, 1})
        expected << "}" << defaultCommand(k);
    expected << "}";
    for (int k : {3, 4, 5})
        expected << "}" << defaultCommand(k);
    expected << "}";
    QCOMPARE(sentToUnit(sim), expected);
    QCOMPARE(channelTexts(m), defaults);
    QCOMPARE(m.editor.currentBlock, 7);
    QCOMPARE(m.field(EditorField::block), QStringLiteral("07"));
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
}

void ZeroGainTest::noUnit()
{
    Rig rig;
    QCOMPARE(resetZeroGain(rig.m), Outcome::NotConnected);
    QCOMPARE(rig.op.alerts, QStringList{Rig::noPortText()});
    QCOMPARE(rig.m.editor.currentBlock, 1);
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
}

void ZeroGainTest::busyWhileAnotherOperationRuns()
{
    Rig rig;
    editBlock7(rig.m);
    Unit::Hold other(rig.m.unit);
    QCOMPARE(resetZeroGain(rig.m), Outcome::Busy);
    QCOMPARE(writeDelay(rig.m), Outcome::Busy);
    QVERIFY(rig.op.confirmations.isEmpty());
    QVERIFY(rig.op.notices.isEmpty());
    QCOMPARE(rig.op.busyShown, 0);
    QCOMPARE(record(rig.m, 7), defaultHeader(7));  // nothing stored
}

QTEST_GUILESS_MAIN(ZeroGainTest)
#include "tst_zerogain.moc"
