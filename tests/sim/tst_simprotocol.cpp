// The unit's protocol as the simulator serves it on its pseudo-terminal:
// handshake, one command per wake-up, byte-exact replies, the start memory,
// and writes that read back.
#include "simtest.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

// Each test starts its own simulator with START_SIM and talks to it over a RawLine, checking
// replies against both the line and the simulator's log.
class SimProtocolTest : public QObject {
    Q_OBJECT
private slots:
    void everyOpenAndCloseIsNoted();
    void oneCommandPerWakeUp();
    void memoryRead_data();
    void memoryRead();
    void ignoredCommands_data();
    void ignoredCommands();
    void startSurveys_data();
    void startSurveys();
    void headerWriteReadsBackAndErasesReadings();
    void zeroGainWriteReadsBack();
    void settingsCommandsAreTakenSilently_data();
    void settingsCommandsAreTakenSilently();
    void clock_data();
    void clock();
    void garbageOnTheLine();
    void repliesAreLostWhilePortIsClosed();
};

void SimProtocolTest::oneCommandPerWakeUp()
{
    START_SIM(sim, {});
    OPEN_LINE(line, sim);

    QCOMPARE(line.wake(), QByteArray("!"));
    line.write("a00000\r");
    const QByteArray reply = line.read(50);
    QCOMPARE(reply.size(), 50);
    QVERIFY(reply.startsWith("43 4C 49 45 4E 54 20 31"));
    QCOMPARE(reply, memoryReply(headerLine("CLIENT 1")));  // nothing came between "!" and it
    // One byte for the wake-up, nothing after it; the reply, nothing after it.
    QCOMPARE(sentInReply(sim, line, 0), "!" + reply);
    // What was sent while exactly one byte, the '}', had been received: the '!' alone, so it
    // answered before any command byte came.
    QCOMPARE(sentBetween(sim, 0, 1), QByteArray("!"));
    QCOMPARE(line.readNow(), QByteArray());

    // The "!" was used up: neither a read nor a header write is taken now.
    const qsizetype from = line.written().size();
    // 7 bytes with its carriage return; the header write next is 50 plus 1, 51, the two counts the
    // notes give.
    line.write("a00010\r");
    line.write("C00000" "OTHER   " "SITE0000" "T   " "0000" "1" "2" "+000" "00" "DDMMYY" "hhmmss" "\r");
    // Neither draws a reply, nor does the carriage return replyOnLine adds after them while the
    // unit is asleep.
    QCOMPARE(replyOnLine(sim, line, from), QByteArray());
    QVERIFY(sim.notes().contains("ignored 7 bytes (no wake-up)"));
    QVERIFY(sim.waitForNote("ignored 51 bytes (no wake-up)"));

    // A second "}" while awake is a new wake-up, and the unit still reads.
    QCOMPARE(line.wake(), QByteArray("!"));
    QCOMPARE(line.command("a00000", 50), memoryReply(headerLine("CLIENT 1")));
    // The ignored header write never reached page 00.
    QVERIFY(!sim.notes().contains("header 00"));
}

// Five hex digits: the page, block number less one, then the line offset within the block.
void SimProtocolTest::memoryRead_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("block 1 client") << QByteArray("00000") << headerLine("CLIENT 1");
    QTest::newRow("block 10 client") << QByteArray("09000") << headerLine("CLIENT10");
    QTest::newRow("block 11 is page 0A") << QByteArray("0A000") << headerLine("CLIENT11");
    QTest::newRow("block 30 is page 1D") << QByteArray("1D000") << headerLine("CLIENT30");
    QTest::newRow("site") << QByteArray("00010") << headerLine("SITE0000");
    QTest::newRow("tube") << QByteArray("00020") << headerLine("T   ");
    QTest::newRow("depth") << QByteArray("00030") << headerLine("0000");
    QTest::newRow("step") << QByteArray("00040") << headerLine("1");
    QTest::newRow("guides") << QByteArray("00050") << headerLine("2");
    QTest::newRow("north") << QByteArray("00060") << headerLine("+000");
    QTest::newRow("readout") << QByteArray("00070") << headerLine("00");
    QTest::newRow("date") << QByteArray("00080") << headerLine("DDMMYY");
    QTest::newRow("time") << QByteArray("00090") << headerLine("hhmmss");
    // Lines A0 and B0 hold a gain then a zero, C0 the point; D0 on is unused and zero.
    QTest::newRow("gain1 zero1") << QByteArray("000A0") << headerLine("+1.0000+0.0000");
    QTest::newRow("gain2 zero2") << QByteArray("000B0") << headerLine("+1.0000+0.0000");
    QTest::newRow("point") << QByteArray("000C0") << headerLine("0");
    QTest::newRow("unused header line") << QByteArray("000D0") << QByteArray(16, '\0');
    // Readings begin at offset 100; default blocks hold none.
    QTest::newRow("default block has no readings") << QByteArray("00100") << QByteArray(16, '\0');
    QTest::newRow("block 2 client") << QByteArray("01000") << headerLine("ACME SP ");
    QTest::newRow("block 2 depth") << QByteArray("01030") << headerLine("1500");
    QTest::newRow("block 3 site") << QByteArray("02010") << headerLine("PIER 12 ");
    QTest::newRow("block 4 north") << QByteArray("03060") << headerLine("+270");
    QTest::newRow("block 4 date") << QByteArray("03080") << headerLine("150524");
    // Hex digits are taken in lower case too.
    QTest::newRow("lower-case address") << QByteArray("0a000") << headerLine("CLIENT11");
}

void SimProtocolTest::memoryRead()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, line);
    START_SIM(sim, {});
    OPEN_LINE(port, sim);

    // The reply is 50 bytes: 16 hex pairs with blanks between, 47 characters, then a blank,
    // carriage return and line feed.
    QCOMPARE(port.command("a" + address, 50), memoryReply(line));
}

void SimProtocolTest::ignoredCommands_data()
{
    QTest::addColumn<QByteArray>("command");

    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("unknown letter") << QByteArray("X00000");
    QTest::newRow("read: page beyond 1D") << QByteArray("a1E000");
    QTest::newRow("read: offset not a line") << QByteArray("a00005");
    // A read takes exactly five address digits.
    QTest::newRow("read: four digits") << QByteArray("a0000");
    QTest::newRow("read: six digits") << QByteArray("a000000");
    QTest::newRow("read: not hex") << QByteArray("a0000G");
    // The header body is 44 characters; with a five-digit time this one has 43.
    QTest::newRow("header: one character short")
        << QByteArray("C00000" "CLIENT 1" "SITE0000" "T   " "0000" "1" "2" "+000" "00" "DDMMYY" "hhmms");
    QTest::newRow("header: page beyond 1D")
        << QByteArray("C1E000" "CLIENT 1" "SITE0000" "T   " "0000" "1" "2" "+000" "00" "DDMMYY" "hhmmss");
    // A header goes only to a block's first line, and 00100 is a reading line.
    QTest::newRow("header: not at a block start")
        << QByteArray("C00100" "CLIENT 1" "SITE0000" "T   " "0000" "1" "2" "+000" "00" "DDMMYY" "hhmmss");
    // Four values but no point digit: 34 characters where 35 are needed.
    QTest::newRow("zero/gain: short") << QByteArray("D00000+1.0000+0.0000+1.0000+0.0000");
    // Closing is exactly b000F500, and a delay needs a number after b000F0.
    QTest::newRow("closing with more") << QByteArray("b000F5000");
    QTest::newRow("delay without value") << QByteArray("b000F0");
    QTest::newRow("delay not a number") << QByteArray("b000F0x");
    QTest::newRow("clock read with more") << QByteArray("H1");
    // A clock write needs twelve digits that make a real date and time.
    QTest::newRow("clock write: month 13") << QByteArray("G241301120000");
    QTest::newRow("clock write: 30 February") << QByteArray("G240230120000");
    QTest::newRow("clock write: eleven digits") << QByteArray("G24010112000");
    QTest::newRow("clock write: not digits") << QByteArray("G2401011200xx");
}

void SimProtocolTest::ignoredCommands()
{
    QFETCH(QByteArray, command);
    // A known clock lets the end of the test check it was not changed.
    START_SIM(sim, QStringList({"--clock", "240513104507"}));
    OPEN_LINE(line, sim);

    QCOMPARE(line.wake(), QByteArray("!"));
    const qsizetype from = line.written().size();
    line.write(command + '\r');
    QCOMPARE(replyOnLine(sim, line, from), QByteArray());
    // The note carries the command's own text.
    QVERIFY(sim.waitForNote("ignored " + QString::fromLatin1(command)));

    // Nothing changed: block 1's header and the clock are as they were.
    QCOMPARE(line.command("a00000", 50), memoryReply(headerLine("CLIENT 1")));
    // None of the clock writes among the rows touches the header's time line.
    QCOMPARE(line.command("a00090", 50), memoryReply(headerLine("hhmmss")));
    // Compared only to the hour, since the clock runs on from 10:45:07 while the test goes.
    QVERIFY(line.command("H", 14).startsWith("24051310"));
}

void SimProtocolTest::startSurveys_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("linesNeeded");
    QTest::addColumn<bool>("fourGuides");

    QTest::newRow("block 2: 150.0 m at 0.5 m, more than 240 lines") << QByteArray("01") << 300 << true;
    QTest::newRow("block 3: 50.5 m at 1 m") << QByteArray("02") << 51 << true;
    QTest::newRow("block 4: 50.5 m at 0.5 m") << QByteArray("03") << 101 << false;
}

void SimProtocolTest::startSurveys()
{
    QFETCH(QByteArray, page);
    QFETCH(int, linesNeeded);
    QFETCH(bool, fourGuides);
    START_SIM(sim, {});
    OPEN_LINE(line, sim);

    // The depth loop a download runs, on the header as the unit holds it.
    const QByteArray depthText = replyBytes(line.command("a" + page + "030", 50)).left(4);
    // Step '0' means 0.5 m between lines; any other value, 1 m.
    const char step = replyBytes(line.command("a" + page + "040", 50)).at(0);
    const char guides = replyBytes(line.command("a" + page + "050", 50)).at(0);
    QCOMPARE(guides, fourGuides ? '4' : '2');
    int needed = 0;
    // One line per depth to the bottom: block 2's '1500' starts at 150.0 m and steps 0.5 m down to
    // 0.5 m, which makes 300 lines.
    for (double depth = depthText.toInt() / 10.0; step == '0' ? depth >= 0.5 : depth > 0;
         depth -= step == '0' ? 0.5 : 1.0)
        ++needed;
    QCOMPARE(needed, linesNeeded);

    bool positive = false, negative = false;
    QList<int> previous;
    // A block has room for 240 reading lines: 0x100 + 240 × 16 = 0x1000, the next block's start;
    // block 2 needs 300, so all 240 of its lines hold readings.
    for (int index = 0; index < 240; ++index) {
        // Three hex digits for the offset: index 5 gives 0x150, on page 01 address 01150.
        const QByteArray address = page + QByteArray::number(0x100 + index * 16, 16).toUpper();
        const QByteArray bytes = replyBytes(line.command("a" + address, 50));
        QCOMPARE(bytes.size(), 16);
        if (index >= needed) {
            QCOMPARE(bytes, QByteArray(16, '\0'));  // nothing recorded beyond the survey
            continue;
        }
        QList<int> values;
        // Eight 16-bit words per line, their signs read from bit 15.
        for (int k = 0; k < 8; ++k)
            values << readingValue(bytes, k);
        // Across the survey the first four words must take both signs.
        for (int k = 0; k < 4; ++k) {
            positive |= values[k] > 0;
            negative |= values[k] < 0;
        }
        // Words 4 to 7 carry something only in a four-guide survey.
        const bool extraWords = values[4] || values[5] || values[6] || values[7];
        QCOMPARE(extraWords, fourGuides);
        // Neighbouring lines differ by less than 1000 in every word: the survey changes smoothly.
        if (!previous.isEmpty())
            for (int k = 0; k < 8; ++k)
                QVERIFY2(qAbs(values[k] - previous[k]) < 1000,
                         qPrintable(QStringLiteral("jump at line %1 word %2").arg(index).arg(k)));
        previous = values;
    }
    QVERIFY(positive && negative);
}

void SimProtocolTest::headerWriteReadsBackAndErasesReadings()
{
    START_SIM(sim, {});
    OPEN_LINE(line, sim);

    // Block 2 has readings before the write.
    QVERIFY(replyBytes(line.command("a01100", 50)) != QByteArray(16, '\0'));
    QCOMPARE(line.wake(), QByteArray("!"));
    const qsizetype from = line.written().size();
    // Header for block 2: 50 characters and the carriage return.
    line.write("C01000" "GEO LAB " "SITE 9  " "T 99" "0505" "0" "4" "-123" "07" "311224" "235959" "\r");
    // The note shows the write was taken although no reply comes.
    QVERIFY(sim.waitForNote("header 01"));
    QCOMPARE(replyOnLine(sim, line, from), QByteArray());  // no reply to a header write

    const QList<QByteArray> expected = {"GEO LAB ", "SITE 9  ", "T 99", "0505", "0",
                                        "4",        "-123",     "07",   "311224", "235959"};
    for (int i = 0; i < expected.size(); ++i) {
        // Offsets 00 to 90 in steps of 10 as two hex digits: field 9 is at 01090.
        const QByteArray address = "010" + QByteArray::number(i * 16, 16).toUpper().rightJustified(2, '0');
        QCOMPARE(line.command("a" + address, 50), memoryReply(headerLine(expected[i])));
    }
    // After the write, block 2's first gain/zero line reads the default pair.
    QCOMPARE(line.command("a010A0", 50), memoryReply(headerLine("+1.0000+0.0000")));
    // The first and last reading lines, 01100 and 01FF0, are zero: every reading of the block
    // went.
    QCOMPARE(line.command("a01100", 50), memoryReply(QByteArray(16, '\0')));
    QCOMPARE(line.command("a01FF0", 50), memoryReply(QByteArray(16, '\0')));
    // The neighbours keep their surveys.
    QVERIFY(replyBytes(line.command("a02100", 50)) != QByteArray(16, '\0'));
    QCOMPARE(line.command("a00000", 50), memoryReply(headerLine("CLIENT 1")));
}

void SimProtocolTest::zeroGainWriteReadsBack()
{
    START_SIM(sim, {});
    OPEN_LINE(line, sim);

    // Zero/gain write to page 1D, block 30, the last.
    line.command("D1D000" "+1.2345" "-0.0100" "+0.9876" "+0.0200" "1", 0);
    QVERIFY(sim.waitForNote("zerogain 1D"));
    QCOMPARE(line.command("a1D0A0", 50), memoryReply(headerLine("+1.2345-0.0100")));
    QCOMPARE(line.command("a1D0B0", 50), memoryReply(headerLine("+0.9876+0.0200")));
    QCOMPARE(line.command("a1D0C0", 50), memoryReply(headerLine("1")));
    // The header of block 30 stays, and block 29 keeps its default pair.
    QCOMPARE(line.command("a1D000", 50), memoryReply(headerLine("CLIENT30")));
    QCOMPARE(line.command("a1C0A0", 50), memoryReply(headerLine("+1.0000+0.0000")));
}

void SimProtocolTest::settingsCommandsAreTakenSilently_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("note");

    QTest::newRow("closing") << QByteArray("b000F500") << "closing";
    QTest::newRow("delay 5") << QByteArray("b000F035") << "delay 35";
    // The delay value after b000F0 reaches the note as written, a fraction included.
    QTest::newRow("delay 3.5") << QByteArray("b000F033.5") << "delay 33.5";
    QTest::newRow("clock write") << QByteArray("G240513104507") << "clock set 240513104507";
}

void SimProtocolTest::settingsCommandsAreTakenSilently()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, note);
    START_SIM(sim, {});
    OPEN_LINE(line, sim);

    // Settings draw no reply, so nothing is read.
    QCOMPARE(line.command(command, 0), QByteArray());
    QVERIFY(sim.waitForNote(note));
    // From byte 1, after the wake-up: nothing went out in reply to the command or the marker.
    QCOMPARE(replyOnLine(sim, line, 1), QByteArray());
    // The '!' is all the simulator sent.
    QCOMPARE(sim.sent(), QByteArray("!"));
}

void SimProtocolTest::clock_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QByteArray>("written");   // empty: no clock write
    QTest::addColumn<QString>("expected");

    QTest::newRow("as started") << "240513104507" << QByteArray() << "240513104507";
    QTest::newRow("written") << "240513104507" << QByteArray("G250101120000") << "250101120000";
    // 2024 has a 29 February, so this write is taken.
    QTest::newRow("written: leap day") << "240513104507" << QByteArray("G240229235959") << "240229235959";
    // Month 99 is no date, so the clock keeps its start value.
    QTest::newRow("invalid write keeps it") << "240513104507" << QByteArray("G249999999999") << "240513104507";
}

void SimProtocolTest::clock()
{
    QFETCH(QString, start);
    QFETCH(QByteArray, written);
    QFETCH(QString, expected);
    START_SIM(sim, QStringList({"--clock", start}));
    OPEN_LINE(line, sim);

    if (!written.isEmpty())
        line.command(written, 0);
    // Twelve digits, yyMMddHHmmss, then carriage return and line feed.
    const QByteArray reply = line.command("H", 14);
    QCOMPARE(reply.size(), 14);
    QVERIFY2(reply.endsWith("\r\n"), reply.constData());
    // The reply was all: the log shows nothing more, nor does the line.
    QCOMPARE(sentInReply(sim, line, line.written().size() - 2), reply);
    QCOMPARE(line.readNow(), QByteArray());

    // The clock runs on: the reply lies between the value set and a few
    // seconds later, across midnight if need be.
    const QString format = QStringLiteral("yyMMddHHmmss");
    // The '20' prefix and 'yyyy' give a four-digit year, so '24' reads as 2024, not 1924.
    const QDateTime set = QDateTime::fromString("20" + expected, "yyyy" + format.mid(2));
    const QDateTime got = QDateTime::fromString("20" + QString::fromLatin1(reply.left(12)), "yyyy" + format.mid(2));
    QVERIFY2(got.isValid(), reply.constData());
    // Between 0 and 10 seconds on; full dates keep a reply past midnight in order.
    QVERIFY2(set.secsTo(got) >= 0 && set.secsTo(got) <= 10, reply.constData());
}

void SimProtocolTest::garbageOnTheLine()
{
    START_SIM(sim, {});
    OPEN_LINE(line, sim);

    // A fixed seed gives the same noise every run.
    QRandomGenerator random(20240513);
    QByteArray noise;
    for (int i = 0; i < 4000; ++i) {
        const char c = char(random.bounded(256));
        // No '}' in the noise, so the only wake-up on the line is the one written next.
        noise.append(c == '}' ? 'x' : c);
    }
    line.write(noise);
    // 300 characters after the wake-up, which the simulator notes as an over-long command.
    line.write("}" + QByteArray(300, 'a') + "\r");  // a command far too long
    QVERIFY(sim.waitForNote("ignored over-long command"));
    // Of all that, only the wake-up drew an answer.
    QCOMPARE(replyOnLine(sim, line, 0), QByteArray("!"));

    // Afterwards the unit reads as before, first and last block alike.
    QCOMPARE(line.command("a00000", 50), memoryReply(headerLine("CLIENT 1")));
    QCOMPARE(line.command("a1D000", 50), memoryReply(headerLine("CLIENT30")));
}

void SimProtocolTest::repliesAreLostWhilePortIsClosed()
{
    // Each '!' comes 400 ms after its wake-up.
    START_SIM(sim, QStringList({"--wake-delay", "400"}));
    {
        OPEN_LINE(line, sim);
        line.write("}");
        // The note shows the '}' was taken before the line closes.
        QVERIFY(sim.waitForNote("wake"));
    }  // closed before the answer comes
    // The answer came due with no client on the port and was dropped.
    QVERIFY(sim.waitForNote("lost 1 bytes (port closed)"));

    OPEN_LINE(line, sim);
    QCOMPARE(line.readNow(), QByteArray());  // the late "!" is not waiting here
    // 2000 ms leaves room for the 400 ms delay.
    QCOMPARE(line.wake(2000), QByteArray("!"));
    // Nor does it come after the new one: the log shows one "!" for each
    // wake-up, and the line brings nothing more.
    QVERIFY(waitForReceived(sim, 2));
    // Once this marker is logged as received, the simulator is done with both wake-ups.
    line.write("\r");
    QVERIFY(waitForReceived(sim, 3));
    QCOMPARE(sim.sent(), QByteArray("!!"));
    // One '!' was sent after the second byte and before the third, the answer to the second
    // wake-up; the other belongs to the first.
    QCOMPARE(sentBetween(sim, 1, 2), QByteArray("!"));
    QCOMPARE(line.readNow(), QByteArray());
    const QStringList notes = sim.notes();
    // Two opens by RawLine, and one close, the first line's.
    QCOMPARE(notes.count("port opened"), 2);
    QCOMPARE(notes.count("port closed"), 1);
}

void SimProtocolTest::everyOpenAndCloseIsNoted()
{
    START_SIM(sim, {});
    // Closed and opened again at once, three times over: six notes, in order.
    const QByteArray device = sim.device().toLocal8Bit();
    // A plain blocking open, without RawLine.
    int fd = ::open(device.constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    // Three close-and-reopen turns, with the first open and the last close: four opens and four
    // closes, eight notes.
    for (int i = 0; i < 3; ++i) {
        ::close(fd);
        fd = ::open(device.constData(), O_RDWR | O_NOCTTY);
        QVERIFY(fd >= 0);
    }
    ::close(fd);
    QStringList expected;
    for (int i = 0; i < 4; ++i)
        expected << "port opened" << "port closed";
    // On failure the notes print joined by '|'.
    QVERIFY2(QTest::qWaitFor([&] { return sim.notes() == expected; }, 5000), qPrintable(sim.notes().join(u'|')));
}

QTEST_GUILESS_MAIN(SimProtocolTest)
#include "tst_simprotocol.moc"
