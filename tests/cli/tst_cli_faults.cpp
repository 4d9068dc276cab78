// marvolex-cli when the exchange does not go as planned: a silent unit, a
// port that does not open, a unit that skips a request, a confirmation
// refused or asked on the terminal, Ctrl-C in the middle of a download.

#include "clitest.h"

#include "core/blockheader.h"
#include "core/headerfile.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class CliFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void unitThatSkipsARequest_data();
    void unitThatSkipsARequest();
    void silentUnit_data();
    void silentUnit();
    void portThatCannotOpen();
    void refusedConfirmation_data();
    void refusedConfirmation();
    void confirmationAskedOnTerminal_data();
    void confirmationAskedOnTerminal();
    void interruptStopsTheExchange();

private:
    CliResult run(const SimProcess &sim, const QStringList &args) const
    {
        return runCli(QStringList{"--header-file", m_header, "--port", sim.device()} + args);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_header;
};

void CliFaultTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_header = m_dir->filePath(QStringLiteral("intestazione"));
    QVERIFY(HeaderFile(m_header).writeDefaults());
}

void CliFaultTest::unitThatSkipsARequest_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QList<QByteArray>>("commands");

    // The wake-ups before the read of offset 40 (step) are answered "?", and
    // so are the two that ask for it again.
    QTest::newRow("read-block") << QStringList{"--wake-reply-at", "5=?", "--wake-reply-at", "6=?",
                                               "--wake-reply-at", "7=?"}
                                << QStringList{"read-block", "3"}
                                << QByteArray("client: GEO LAB \nsite: PIER 12 \ntubeNo: T 12\ndepth: 0505\nstep: \n"
                                              "guidesNo: 4\nnorth: -090\nreadoutNo: 02\ndate: 140524\ntime: 091500\n")
                                << QList<QByteArray>{"a02000\r", "a02010\r", "a02020\r", "a02030\r", "a02050\r",
                                                     "a02060\r", "a02070\r", "a02080\r", "a02090\r"};
    // The first wake-up is answered "?": no header write, the closing command all the same.
    QTest::newRow("set-block") << QStringList{"--wake-reply-at", "1=?"} << QStringList{"set-block", "4", "--yes"}
                               << QByteArray() << QList<QByteArray>{"b000F500\r"};
}

void CliFaultTest::unitThatSkipsARequest()
{
    QFETCH(QStringList, simArgs);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, out);
    QFETCH(QList<QByteArray>, commands);
    SimProcess sim(simArgs);
    QVERIFY2(sim.start(), "the simulator did not start");
    const CliResult r = run(sim, args);
    CHECK_RUN(r, 1);
    QCOMPARE(r.out, out);
    QVERIFY2(r.err.contains("Attention: the unit answered \"?\" to a wake-up instead of \"!\""),
             qPrintable(r.describe()));
    QCOMPARE(r.err.count("Attention: "), 1); // said once (set-block also echoes the --yes confirmation)
    QCOMPARE(commandsOf(sim), commands);
}

void CliFaultTest::silentUnit_data()
{
    QTest::addColumn<QStringList>("args");
    // Made a path in the test's own folder by the test.
    const QString out = QStringLiteral("OUT");
    QTest::newRow("download") << QStringList{"download", "2", out};
    QTest::newRow("read-block") << QStringList{"read-block", "2"};
    QTest::newRow("read-all") << QStringList{"read-all"};
    QTest::newRow("set-block") << QStringList{"set-block", "2", "--yes"};
    QTest::newRow("set-all") << QStringList{"set-all", "--yes"};
    QTest::newRow("reset-block") << QStringList{"reset-block", "2", "--yes"};
    QTest::newRow("total-reset") << QStringList{"total-reset", "--yes"};
    QTest::newRow("read-clock") << QStringList{"read-clock"};
    QTest::newRow("write-clock") << QStringList{"write-clock", "240513104507", "--yes"};
    QTest::newRow("write-delay") << QStringList{"write-delay", "5"};
    QTest::newRow("reset-gz") << QStringList{"reset-gz", "--yes"};
}

void CliFaultTest::silentUnit()
{
    QFETCH(QStringList, args);
    args.replaceInStrings(QRegularExpression("^OUT$"), m_dir->filePath("never-written"));
    START_SIM(sim, "--silent");
    // The unit never answers: its silence need not be waited out at its
    // real length (how long the program waits is the session's to show).
    qputenv("MARVOLEX_TEST_TICKS_PER_EVENT", "50");
    const CliResult r = run(sim, args);
    qunsetenv("MARVOLEX_TEST_TICKS_PER_EVENT");
    CHECK_RUN(r, 1);
    QVERIFY2(r.err.contains("Attention: Marvolex not connected\n"), qPrintable(r.describe()));
    QCOMPARE(r.err.count("not connected"), 1);
    QVERIFY2(r.out.isEmpty(), qPrintable(r.describe()));
    // One wake-up, then the port closed: nothing more was tried.
    QCOMPARE(receivedBeforeMark(sim), QByteArray("}"));
    QCOMPARE(sim.notes(), (QStringList{QStringLiteral("port opened"), QStringLiteral("port closed")}));
}

void CliFaultTest::portThatCannotOpen()
{
    const QString device = m_dir->filePath("no-such-tty");
    const CliResult r = runCli({"--port", device, "read-clock"});
    CHECK_RUN(r, 1);
    QCOMPARE(QString::fromLocal8Bit(r.err),
             "Attention: cannot open " + QDir::toNativeSeparators(device) + ": no such device\n");
}

void CliFaultTest::refusedConfirmation_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("question");
    const QString lost = QStringLiteral("ATTENTION: ALL MEMORY DATA WILL BE LOST, WOULD YOU LIKE TO CONTINUE ?");
    QTest::newRow("set-block") << QStringList{"set-block", "5"} << lost;
    QTest::newRow("set-all") << QStringList{"set-all"} << lost;
    QTest::newRow("reset-block") << QStringList{"reset-block", "5"} << lost;
    QTest::newRow("total-reset") << QStringList{"total-reset"} << lost;
    QTest::newRow("write-clock") << QStringList{"write-clock", "now"}
                                 << QStringLiteral("ATTENTION: ACTIVATE CLOCK, WOULD YOU LIKE TO CONTINUE ?");
    QTest::newRow("reset-gz") << QStringList{"reset-gz"}
                              << QStringLiteral("ATTENTION: SET DEFAULT ZERO/GAIN, WOULD YOU LIKE TO CONTINUE ?");
}

void CliFaultTest::refusedConfirmation()
{
    QFETCH(QStringList, args);
    QFETCH(QString, question);
    BlockHeader h = defaultHeader(5);
    h.setValue(BlockHeader::client, "KEEP ME ");
    QVERIFY(HeaderFile(m_header).write(5, h));
    const QByteArray before = fileBytes(m_header);

    START_SIM(sim);
    // Standard input is not a terminal and says "y": nobody was asked, so no.
    const CliResult r = runCli(QStringList{"--header-file", m_header, "--port", sim.device()} + args, "y\n");
    CHECK_RUN(r, 3);
    QVERIFY2(r.err.contains(question.toLocal8Bit()), qPrintable(r.describe()));
    QVERIFY2(r.err.contains("--yes"), qPrintable(r.describe()));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(receivedBeforeMark(sim), QByteArray());
    QCOMPARE(fileBytes(m_header), before);
}

void CliFaultTest::confirmationAskedOnTerminal_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::newRow("y") << QByteArray("y\n") << 0;
    QTest::newRow("yes") << QByteArray("YES\n") << 0;
    QTest::newRow("n") << QByteArray("n\n") << 3;
    QTest::newRow("just Enter") << QByteArray("\n") << 3;
    QTest::newRow("end of input") << QByteArray("\x04") << 3;
}

void CliFaultTest::confirmationAskedOnTerminal()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    START_SIM(sim);
    const TerminalRun run = runCliOnTerminal(
        {"--header-file", m_header, "--port", sim.device(), "reset-block", "7"},
        "ATTENTION: ALL MEMORY DATA WILL BE LOST, WOULD YOU LIKE TO CONTINUE ? [y/N] ", answer);
    CHECK_RUN(run.result, status);
    if (status == 0)
        QCOMPARE(commandsOf(sim), (QList<QByteArray>{headerWrite(7, defaultFields(7)), "b000F500\r"}));
    else
        QCOMPARE(receivedBeforeMark(sim), QByteArray());
}

void CliFaultTest::interruptStopsTheExchange()
{
    // At 9600 baud the download takes many seconds; Ctrl-C after the first
    // lines, with the unit held still (its process stopped) so that nothing
    // more can come back: the program stops at once, not after the bound on
    // a silent unit, and sends at most the one request under way.
    START_SIM(sim, "--pace");
    const QString out = m_dir->filePath("out");
    QProcess p;
    p.setProgram(QStringLiteral(MARVOLEX_CLI_PATH));
    p.setArguments({"--header-file", m_header, "--port", sim.device(), "download", "2", out});
    p.start();
    QVERIFY(p.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return notesStarting(sim, "read ").size() >= 15; }, 10000));
    const pid_t unit = pid_t(sim.processId());
    QVERIFY(::kill(unit, SIGSTOP) == 0);
    auto resume = qScopeGuard([unit] { ::kill(unit, SIGCONT); });
    const qsizetype readsBefore = notesStarting(sim, "read ").size();
    ::kill(pid_t(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 130);
    const QByteArray err = p.readAllStandardError();
    QVERIFY2(err.contains("interrupted"), err.constData());
    QVERIFY2(!err.contains("not connected"), err.constData());
    resume.dismiss();
    ::kill(unit, SIGCONT);
    QVERIFY(sim.waitForNote("port closed"));
    QVERIFY(notesStarting(sim, "read ").size() <= readsBefore + 1);
    QVERIFY(notesStarting(sim, "read ").size() < 250);
    // Nothing half-written is left in the folder.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(CliFaultTest)
#include "tst_cli_faults.moc"
