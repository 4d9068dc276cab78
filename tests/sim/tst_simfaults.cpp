// The faults the simulator puts on the line on demand, each as documented
// in its --help, seen from a raw client on the pseudo-terminal.
#include "simtest.h"

#include <QElapsedTimer>

class SimFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void wakeUpAnswers_data();
    void wakeUpAnswers();
    void wakeDelay();
    void wakeReplyForAddress_data();
    void wakeReplyForAddress();
    void cutReply_data();
    void cutReply();
    void hangupAfter();
    void badHex();
    void pace();
};

// Sends one wake-up and returns all the simulator answered, once it is done
// with it, as both its log and the line tell (see replyOnLine()).
static QByteArray answerTo(const SimProcess &sim, RawLine &line)
{
    const qsizetype from = line.written().size();
    line.write("}");
    return replyOnLine(sim, line, from);
}

void SimFaultsTest::wakeUpAnswers_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<QByteArray>>("answers");

    QTest::newRow("no fault") << QStringList() << QList<QByteArray>{"!", "!", "!"};
    QTest::newRow("silent") << QStringList{"--silent"} << QList<QByteArray>{"", "", ""};
    QTest::newRow("second answered !!") << QStringList{"--wake-reply-at", "2=!!"}
                                        << QList<QByteArray>{"!", "!!", "!"};
    QTest::newRow("first and third replaced")
        << QStringList{"--wake-reply-at", "1=?", "--wake-reply-at=3=ok"} << QList<QByteArray>{"?", "!", "ok"};
    QTest::newRow("second silent, later answered") << QStringList{"--wake-silent-at", "2"}
                                                  << QList<QByteArray>{"!", "", "!", "!"};
    QTest::newRow("silent and replaced") << QStringList{"--wake-silent-at", "1", "--wake-reply-at", "2=x"}
                                         << QList<QByteArray>{"", "x", "!"};
}

void SimFaultsTest::wakeUpAnswers()
{
    QFETCH(QStringList, args);
    QFETCH(QList<QByteArray>, answers);
    START_SIM(sim, args);
    OPEN_LINE(line, sim);

    for (qsizetype i = 0; i < answers.size(); ++i)
        QCOMPARE(answerTo(sim, line), answers[i]);
}

void SimFaultsTest::wakeDelay()
{
    START_SIM(sim, QStringList({"--wake-delay", "700"}));
    OPEN_LINE(line, sim);

    line.write("}");
    QCOMPARE(line.read(1, 350), QByteArray());
    QCOMPARE(line.read(1, 3000), QByteArray("!"));
    // The unit is awake all the same and reads at once.
    line.write("a00000\r");
    QCOMPARE(line.read(50), memoryReply(headerLine("CLIENT 1")));
}

void SimFaultsTest::wakeReplyForAddress_data()
{
    QTest::addColumn<QString>("fault");           // ADDR=TEXT
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("skipped");      // the read the PC has to leave out

    QTest::newRow("header line 40") << "00040=??" << QByteArray("00") << QByteArray("00040");
    QTest::newRow("first reading line") << "01100=!!" << QByteArray("01") << QByteArray("01100");
    QTest::newRow("block 11, second reading line") << "0A110=x" << QByteArray("0A") << QByteArray("0A110");
}

void SimFaultsTest::wakeReplyForAddress()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, skipped);
    const QByteArray text = fault.section(u'=', 1).toLatin1();
    START_SIM(sim, QStringList({"--wake-reply-for", fault}));
    OPEN_LINE(line, sim);

    // A download's order: ten header lines, then reading lines; a wake-up
    // answered with anything but "!" makes the PC skip that one read.
    QList<QByteArray> order;
    for (int offset = 0; offset <= 0x90; offset += 0x10)
        order << page + "0" + QByteArray::number(offset, 16).toUpper().rightJustified(2, '0');
    order << page + "100" << page + "110" << page + "120";

    for (int pass = 0; pass < 2; ++pass) {  // it happens every time
        const qsizetype passFrom = line.written().size();
        QByteArray passBytes;  // all the line brought in this pass
        QList<QByteArray> skippedReads;
        for (const QByteArray &address : order) {
            // The whole answer, as logged once its first byte is here.
            const qsizetype from = line.written().size();
            line.write("}");
            QByteArray onLine = line.read(1);
            QVERIFY(!onLine.isEmpty());
            QVERIFY(waitUntil([&] { return !sentBetween(sim, from, from + 1).isEmpty(); }));
            const QByteArray answer = sentBetween(sim, from, from + 1);
            onLine += line.read(int(answer.size() - onLine.size()));
            QCOMPARE(onLine, answer);
            passBytes += answer;
            if (answer != "!") {
                QCOMPARE(answer, text);
                skippedReads << address;
                continue;
            }
            line.write("a" + address + "\r");
            const QByteArray reply = line.read(50);
            QCOMPARE(reply.size(), 50);
            QCOMPARE(replyBytes(reply).size(), 16);  // nothing stray came before it
            passBytes += reply;
        }
        QCOMPARE(skippedReads, QList<QByteArray>{skipped});
        // The unit sent nothing but what was read.
        QCOMPARE(sentInReply(sim, line, passFrom), passBytes);
        QCOMPARE(line.readNow(), QByteArray());
    }
}

void SimFaultsTest::cutReply_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("fullSize");
    QTest::addColumn<int>("cutSize");

    QTest::newRow("memory line") << "00010=20" << QByteArray("a00010") << 50 << 20;
    QTest::newRow("memory line, nothing") << "00010=0" << QByteArray("a00010") << 50 << 0;
    QTest::newRow("clock") << "H=5" << QByteArray("H") << 14 << 5;
}

void SimFaultsTest::cutReply()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, command);
    QFETCH(int, fullSize);
    QFETCH(int, cutSize);
    START_SIM(sim, QStringList({"--cut-reply", fault, "--clock", "240513104507"}));
    OPEN_LINE(line, sim);

    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(line.wake(), QByteArray("!"));
        const qsizetype from = line.written().size();
        line.write(command + "\r");
        const QByteArray cut = replyOnLine(sim, line, from);
        QCOMPARE(cut.size(), cutSize);
        if (command == "H")
            QVERIFY(QByteArray("240513").startsWith(cut));
        else
            QVERIFY(memoryReply(headerLine("SITE0000")).startsWith(cut));
    }
    // Other replies are whole.
    QCOMPARE(line.command("a00000", 50).size(), 50);
}

void SimFaultsTest::hangupAfter()
{
    START_SIM(sim, QStringList({"--hangup-after", "2"}));
    OPEN_LINE(line, sim);

    QCOMPARE(line.command("a00000", 50).size(), 50);
    QCOMPARE(line.command("b000F500", 0), QByteArray());
    QVERIFY(sim.waitForNote("gone"));
    QCOMPARE(answerTo(sim, line), QByteArray());
    const qsizetype from = line.written().size();
    line.write("a00000\r}");
    QCOMPARE(replyOnLine(sim, line, from), QByteArray());
    QCOMPARE(sim.sent(), "!" + memoryReply(headerLine("CLIENT 1")) + "!");
}

void SimFaultsTest::badHex()
{
    START_SIM(sim, QStringList({"--bad-hex", "00020"}));
    OPEN_LINE(line, sim);

    const QByteArray reply = line.command("a00020", 50);
    QCOMPARE(reply.size(), 50);
    QCOMPARE(replyBytes(reply), QByteArray());
    for (int k = 0; k < 16; ++k) {
        bool ok = true;
        reply.mid(3 * k, 2).toInt(&ok, 16);
        QVERIFY2(!ok, qPrintable(QStringLiteral("pair %1 is hexadecimal").arg(k)));
    }
    QCOMPARE(line.command("a00030", 50), memoryReply(headerLine("0000")));
}

void SimFaultsTest::pace()
{
    // Ten memory reads at 9600 baud move 10 x (1 + 1 + 7 + 50) bytes, more
    // than 600 ms on a real line; unpaced they take a few milliseconds.
    START_SIM(sim, QStringList({"--pace"}));
    OPEN_LINE(line, sim);

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 10; ++i)
        QCOMPARE(line.command("a00000", 50), memoryReply(headerLine("CLIENT 1")));
    QVERIFY2(timer.elapsed() >= 500, qPrintable(QString::number(timer.elapsed())));

    // Each reply took its time on the line: its last byte went out no
    // earlier than the command's 7 bytes and the reply's 50 take at 9600
    // baud after the command was received (a late simulator sends the bytes
    // that are due together, which only makes this longer).
    qint64 commandAt = -1;
    qint64 lastReplyAt = -1;
    QList<qint64> spans;
    for (const SimLogEntry &entry : sim.log()) {
        if (entry.fromPc && entry.bytes.contains('a')) {
            if (commandAt >= 0)
                spans << lastReplyAt - commandAt;
            commandAt = entry.ms;
        } else if (!entry.fromPc && commandAt >= 0) {
            lastReplyAt = entry.ms;
        }
    }
    spans << lastReplyAt - commandAt;
    QCOMPARE(spans.size(), 10);
    for (qint64 span : spans)
        QVERIFY2(span >= 55, qPrintable(QString::number(span)));
}

QTEST_GUILESS_MAIN(SimFaultsTest)
#include "tst_simfaults.moc"
