// " Read Block" and " Read All Blocks" through the simulator on its
// pseudo-terminal: the memory reads on the line, the boxes and the header
// file afterwards, a unit that skips or falls silent, bytes that cannot be
// shown, and a header that goes out with "Set Block" and comes back.

#include "testkit.h"

#include <QFileInfo>

#include <algorithm>

#include "simprocess.h"

#include "core/operator.h"
#include "download/readback.h"
#include "form/editor.h"
#include "form/editorio.h"
#include "headers/programming.h"

namespace {

using F = BlockHeader::Field;

const QByteArray wake = "}";

// The unit's header of block n as the simulator starts with it, fitted to
// the header file's fields.
BlockHeader unitHeader(int n)
{
    struct Survey { int block; const char *fields[10]; };
    static const Survey surveys[] = {
        {2, {"ACME SP ", "NORTHDAM", "I-07", "1500", "0", "4", "+045", "01", "130524", "104507"}},
        {3, {"GEO LAB ", "PIER 12 ", "T 12", "0505", "1", "4", "-090", "02", "140524", "091500"}},
        {4, {"ACME SP ", "SLOPE  B", "B-3 ", "0505", "0", "2", "+270", "03", "150524", "163020"}},
    };
    BlockHeader h = defaultHeader(n);
    for (const Survey &s : surveys)
        if (s.block == n)
            for (int f = 0; f < 10; ++f)
                h.setValue(F(f), s.fields[f]);
    return h;
}

// The eleven boxes as a load of that header shows them.
QStringList shownBoxes(const BlockHeader &h)
{
    const QString depth = h.text(F::depth);
    return {h.text(F::client), h.text(F::site), h.text(F::tubeNo), depth.left(3), depth.mid(3, 1),
            h.text(F::step), h.text(F::guidesNo), h.text(F::north), h.text(F::readoutNo),
            h.text(F::date).left(6), h.text(F::time).left(6)};
}

// The ten memory reads of a block's header, each after its own wake-up.
QList<QByteArray> headerReads(const QByteArray &page, const QList<int> &skipped = {})
{
    QList<QByteArray> out;
    for (int i = 0; i < 10; ++i) {
        out << wake;
        if (skipped.contains(i))
            out << wake << wake; // asked again twice, then given up
        else
            out << "a" + page + "0" + QByteArray::number(i) + "0\r";
    }
    return out;
}

// Each record gets a client the unit does not have, to see which were replaced.
void markRecords(Rig &rig)
{
    for (int n = 1; n <= 30; ++n) {
        BlockHeader h = defaultHeader(n);
        h.setValue(F::client, "PC" + QByteArray::number(n));
        QVERIFY(rig.m.headerFile.write(n, h));
    }
}

} // namespace

class HeaderReadbackTest : public QObject
{
    Q_OBJECT

private slots:
    void readBlock_data();
    void readBlock();
    void readBlockFaults_data();
    void readBlockFaults();
    void readBlockRefusesBlockNumbers();
    void readAllStoresTheUnitsHeaders();
    void readAllUnitFallsSilent();
    void bytesThatCannotBeShownAreKept();
    void setBlockThenReadBlockRoundTrip();
};

void HeaderReadbackTest::readBlock_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("block");
    QTest::addColumn<QByteArray>("page");
    QTest::newRow("block 30 is page 1D") << "30" << 30 << QByteArray("1D");
    QTest::newRow("block 10 is page 09") << "10" << 10 << QByteArray("09");
    QTest::newRow("block 2, a survey") << "2" << 2 << QByteArray("01");
    QTest::newRow("block 4, step 0.5 m") << "04" << 4 << QByteArray("03");
}

void HeaderReadbackTest::readBlock()
{
    QFETCH(QString, typed);
    QFETCH(int, block);
    QFETCH(QByteArray, page);

    START_SIM(sim, {});
    Rig rig(sim.device());
    rig.m.setField(EditorField::gain1, "+5.5555");
    rig.m.setField(EditorField::block, typed);
    const QByteArray fileBefore = fileBytes(rig.m.headerFile.path());

    QCOMPARE(::readBlock(rig.m), Outcome::Done);
    QVERIFY(sim.markLog()); // the simulator has logged everything sent so far
    QCOMPARE(sim.commands(), headerReads(page));
    QCOMPARE(headerBoxTexts(rig), shownBoxes(unitHeader(block)));
    QCOMPARE(rig.op.memoryAddress, QString::fromLatin1(page + "090"));
    // Nothing is stored; the channel boxes and Text2 stay; the editor is on
    // the block it shows.
    QCOMPARE(fileBytes(rig.m.headerFile.path()), fileBefore);
    QCOMPARE(rig.m.field(EditorField::gain1), QStringLiteral("+5.5555"));
    QCOMPARE(rig.m.field(EditorField::block), typed);
    QCOMPARE(rig.m.editor.currentBlock, block);
    QVERIFY(rig.op.alerts.isEmpty());
    QCOMPARE(rig.op.busyShown, 1);
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());

    // "+" now stores the unit's header as record `block`.
    QCOMPARE(stepBlock(rig.m, 1), Outcome::Done);
    BlockHeader stored = storedRecord(rig, block);
    stored.setValue(F::gain1, "+1.0000");
    QCOMPARE(stored, unitHeader(block));
}

void HeaderReadbackTest::readBlockFaults_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<int>>("skipped"); // header lines not read
    QTest::addColumn<QList<int>>("empty");   // boxes left empty, as indexes into the eleven
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("silentAfter"); // bytes the unit sends before it falls silent; -1: it does not

    // A wrong answer that clears is asked again and read.
    QTest::newRow("handshake for offset 40 answered ?? once")
        << QStringList{"--wake-reply-for", "04040=??"} << QList<int>{} << QList<int>{}
        << int(Outcome::Done) << -1;
    // One that persists through the two further tries leaves the field empty.
    QTest::newRow("handshakes for offset 40 answered ??")
        << QStringList{"--wake-reply-at", "5=??", "--wake-reply-at", "6=??", "--wake-reply-at", "7=??"}
        << QList<int>{4} << QList<int>{5} << int(Outcome::Incomplete) << -1;
    QTest::newRow("first handshakes answered !!")
        << QStringList{"--wake-reply-at", "1=!!", "--wake-reply-at", "2=!!", "--wake-reply-at", "3=!!"}
        << QList<int>{0} << QList<int>{0} << int(Outcome::Incomplete) << -1;
    QTest::newRow("depth line not hexadecimal") << QStringList{"--bad-hex", "04030"} << QList<int>{}
                                                << QList<int>{3, 4} << int(Outcome::Incomplete) << -1;
    QTest::newRow("silent unit") << QStringList{"--silent"} << QList<int>{} << QList<int>{}
                                 << int(Outcome::NotConnected) << 0;
    // Three lines read, each "!" and 50 bytes.
    QTest::newRow("unit gone after three lines") << QStringList{"--hangup-after", "3"} << QList<int>{}
                                                 << QList<int>{} << int(Outcome::NotConnected) << 3 * 51;
}

void HeaderReadbackTest::readBlockFaults()
{
    QFETCH(QStringList, args);
    QFETCH(QList<int>, skipped);
    QFETCH(QList<int>, empty);
    QFETCH(int, outcome);
    QFETCH(int, silentAfter);

    START_SIM(sim, args);
    Rig rig(sim.device());
    if (silentAfter >= 0)
        rig.hurryWhen(sentAtLeast(sim, silentAfter));
    rig.m.setField(EditorField::client, "MARKER");
    rig.m.setField(EditorField::block, "05");
    const QStringList before = headerBoxTexts(rig);

    QCOMPARE(int(::readBlock(rig.m)), outcome);
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
    if (outcome == int(Outcome::NotConnected)) {
        // Reported once; nothing half-read is shown and the editor stays put.
        QCOMPARE(rig.op.alerts, QStringList{text::notConnected});
        QCOMPARE(headerBoxTexts(rig), before);
        QCOMPARE(rig.m.editor.currentBlock, 1);
        return;
    }
    QVERIFY(rig.op.alerts.isEmpty());
    if (!args.contains("--bad-hex") && !args.contains("--wake-reply-for"))
        QCOMPARE(sentToUnit(sim), headerReads("04", skipped));
    QStringList expected = shownBoxes(unitHeader(5));
    for (int i : empty)
        expected[i].clear();
    QCOMPARE(headerBoxTexts(rig), expected);
    QCOMPARE(rig.m.editor.currentBlock, 5);
}

void HeaderReadbackTest::readBlockRefusesBlockNumbers()
{
    START_SIM(sim, {});
    Rig rig(sim.device());
    const QStringList before = headerBoxTexts(rig);
    const std::pair<const char *, QString> cases[] = {
        {"", text::insertBlockNumber}, {"31", text::incorrectBlockNumber}, {"0", text::incorrectBlockNumber}};
    for (const auto &[typed, message] : cases) {
        rig.op.clear();
        rig.m.setField(EditorField::block, typed);
        QCOMPARE(::readBlock(rig.m), Outcome::BadInput);
        QCOMPARE(rig.op.alerts, QStringList{message});
        QCOMPARE(rig.op.busyShown, 0);
    }
    QCOMPARE(headerBoxTexts(rig), before);
    QCOMPARE(rig.m.editor.currentBlock, 1);
    QVERIFY(sim.markLog()); // the simulator has logged everything sent so far
    QVERIFY(sim.received().isEmpty());
}

void HeaderReadbackTest::readAllStoresTheUnitsHeaders()
{
    START_SIM(sim, {});
    Rig rig(sim.device());
    markRecords(rig);
    const char *channels[] = {"+1.1111", "+2.2222", "-0.3333", "-0.4444", "7"};
    const EditorField channelBoxes[] = {EditorField::gain1, EditorField::gain2, EditorField::zero1, EditorField::zero2, EditorField::point};
    for (int i = 0; i < 5; ++i)
        rig.m.setField(channelBoxes[i], channels[i]);
    rig.m.setField(EditorField::block, "17");

    QCOMPARE(readAllBlocks(rig.m), Outcome::Done);
    QVERIFY(sim.markLog()); // the simulator has logged everything sent so far
    for (int n = 1; n <= 30; ++n) {
        BlockHeader expected = unitHeader(n);
        expected.setValue(F::gain1, channels[0]);
        expected.setValue(F::gain2, channels[1]);
        expected.setValue(F::zero1, channels[2]);
        expected.setValue(F::zero2, channels[3]);
        expected.setValue(F::point, channels[4]);
        QCOMPARE(storedRecord(rig, n).record(), expected.record());
    }
    QCOMPARE(fileBytes(rig.m.headerFile.path()).size(), 30 * 77);

    QList<QByteArray> reads;
    for (int n = 1; n <= 30; ++n)
        reads << headerReads(QByteArray::number(n - 1, 16).toUpper().rightJustified(2, '0'));
    QCOMPARE(sim.commands(), reads);
    // The port was opened and closed once per block.
    QCOMPARE(sim.notes().count("port opened"), 30);
    QVERIFY(!rig.port.isOpen());
    QVERIFY(!rig.op.busy);
    QCOMPARE(rig.op.busyShown, 1);
    QVERIFY(rig.op.alerts.isEmpty());
    // The editor ends on block 1 with all its fields.
    QCOMPARE(rig.m.editor.currentBlock, 1);
    QCOMPARE(rig.m.field(EditorField::block), QStringLiteral("01"));
    QCOMPARE(headerBoxTexts(rig), shownBoxes(unitHeader(1)));
    QCOMPARE(rig.m.field(EditorField::gain2), QStringLiteral("+2.2222"));
}

void HeaderReadbackTest::readAllUnitFallsSilent()
{
    // Block 11's first wake-up is the 101st.
    START_SIM(sim, (QStringList{"--wake-silent-at", "101"}));
    Rig rig(sim.device());
    rig.hurryWhen(noted(sim, QStringLiteral("wake silent")));
    markRecords(rig);

    QCOMPARE(readAllBlocks(rig.m), Outcome::NotConnected);
    QCOMPARE(rig.op.alerts, QStringList{text::notConnected});
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
    for (int n = 1; n <= 30; ++n) {
        const QByteArray client = storedRecord(rig, n).value(F::client);
        QCOMPARE(client, n <= 10 ? unitHeader(n).value(F::client) : ("PC" + QByteArray::number(n)).leftJustified(8));
    }
    // Text2 names the block that failed; the boxes, and the editor, stay on
    // the last block read.
    QCOMPARE(rig.m.field(EditorField::block), QStringLiteral("11"));
    QCOMPARE(rig.m.field(EditorField::client), QStringLiteral("CLIENT10"));
    QCOMPARE(rig.m.editor.currentBlock, 10);
    QCOMPARE(stepBlock(rig.m, 1), Outcome::Done);
    QCOMPARE(storedRecord(rig, 10).value(F::client), QByteArray("CLIENT10"));
    QCOMPARE(rig.m.field(EditorField::client), QStringLiteral("PC11    "));
}

void HeaderReadbackTest::bytesThatCannotBeShownAreKept()
{
    // A unit whose block 1 holds control bytes and bytes beyond ASCII.
    QTemporaryDir dir;
    const QString memory = dir.filePath("memory.bin");
    {
        START_SIM(first, (QStringList{"--memory", memory}));
    }
    QCOMPARE(QFileInfo(memory).size(), 30 * 4096);
    const QByteArray client("\x01" "AB" "\x7F" "\x9F" "\xFF" "\x00" "\xE9", 8);
    const QByteArray site("\x1B" "[2J" "\x80\xA0\x09" "Z", 8);
    {
        QFile f(memory);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(0x00));
        f.write(client);
        QVERIFY(f.seek(0x10));
        f.write(site);
    }

    START_SIM(sim, (QStringList{"--memory", memory}));
    Rig rig(sim.device());
    QCOMPARE(::readBlock(rig.m), Outcome::Done);
    QCOMPARE(rig.m.field(EditorField::client), bytesToText(client));
    QCOMPARE(rig.m.field(EditorField::site), bytesToText(site));
    for (QChar c : rig.m.field(EditorField::client) + rig.m.field(EditorField::site))
        QVERIFY2(c.category() != QChar::Other_Control, qPrintable(QString::number(c.unicode(), 16)));

    // Stored byte for byte ...
    QCOMPARE(stepBlock(rig.m, 1), Outcome::Done);
    QCOMPARE(storedRecord(rig, 1).value(F::client), client);
    QCOMPARE(storedRecord(rig, 1).value(F::site), site);
    // ... and sent back byte for byte.
    QCOMPARE(stepBlock(rig.m, -1), Outcome::Done);
    QCOMPARE(setBlock(rig.m), Outcome::Done);
    QVERIFY(sim.waitForNote("header 00"));
    const QList<QByteArray> sent = sim.commands();
    const auto write = std::find_if(sent.begin(), sent.end(), [](const QByteArray &c) { return c.startsWith('C'); });
    QVERIFY(write != sent.end());
    QVERIFY(write->startsWith("C00000" + client + site));
    QCOMPARE(write->size(), 51);
    QFile f(memory);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray image = f.readAll();
    QCOMPARE(image.mid(0x00, 8), client);
    QCOMPARE(image.mid(0x10, 8), site);
}

void HeaderReadbackTest::setBlockThenReadBlockRoundTrip()
{
    START_SIM(sim, {});
    Rig rig(sim.device());
    for (int i = 0; i < 11; ++i)
        QCOMPARE(stepBlock(rig.m, 1), Outcome::Done);
    QCOMPARE(rig.m.editor.currentBlock, 12);
    const std::pair<EditorField, QString> typed[] = {
        {EditorField::client, "round"}, {EditorField::site, QString::fromUtf8("trìp") + bytesToText("\x02")},
        {EditorField::tubeNo, "r-1"}, {EditorField::depthMetres, "93"}, {EditorField::depthTenths, "5"}, {EditorField::step, "0"},
        {EditorField::guidesNo, "4"}, {EditorField::north, "-123"}, {EditorField::readoutNo, "7"}, {EditorField::date, "010203"},
        {EditorField::time, "0405"}};
    for (const auto &[box, text] : typed)
        rig.m.setField(box, text);
    normaliseName(rig.m, EditorField::client);
    normaliseName(rig.m, EditorField::site);
    normaliseName(rig.m, EditorField::tubeNo);
    checkDepth(rig.m, EditorField::depthMetres);
    normaliseReadout(rig.m);
    QVERIFY(rig.op.alerts.isEmpty());
    rig.m.setField(EditorField::block, "12");

    QCOMPARE(setBlock(rig.m), Outcome::Done);
    QVERIFY(sim.waitForNote("closing"));
    const QStringList programmed = headerBoxTexts(rig);
    QCOMPARE(programmed.first(), QStringLiteral("ROUND   "));
    QCOMPARE(programmed.last(), QStringLiteral("0405  "));

    // Something else in the boxes, then the block read back from the unit.
    loadEditorHeader(rig.m, 30, Fields::All);
    QCOMPARE(::readBlock(rig.m), Outcome::Done);
    QCOMPARE(headerBoxTexts(rig), programmed);
}

QTEST_GUILESS_MAIN(HeaderReadbackTest)
#include "tst_download_readback.moc"
