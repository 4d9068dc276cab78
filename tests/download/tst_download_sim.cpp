// Downloads through the simulated unit on its pseudo-terminal: the export
// files byte by byte, the wire traffic, lines the unit does not give, a unit
// that falls silent, hostile names and input refused before anything is sent.

#include "expectedfiles.h"
#include "rig.h"
#include "simprocess.h"

#include "form/downloadform.h"
#include "form/editorio.h"
#include "link/qtserialport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Records, with every alert, which files the download folder held just then.
class WatchingOperator : public RecordingOperator
{
public:
    std::function<void()> onAlert;
    void alert(const QString &text) override
    {
        RecordingOperator::alert(text);
        if (onAlert)
            onAlert();
    }
};

// The Rig of the other tests, with the watching operator.
struct WatchedRig
{
    explicit WatchedRig(const QString &device) : port(Rig::names(device)), m(port, op)
    {
        m.unit.ticker.setPauseTickMs(Rig::fastTickMs); // as Rig: the simulator needs no pauses
        m.headerFile.setPath(dir.filePath(QStringLiteral("intestazione")));
        m.downloadFolder = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(m.downloadFolder);
        startHeaders(m);
        m.setDownloadEnabled(true);
    }

    QTemporaryDir dir;
    QtSerialPort port;
    WatchingOperator op;
    Manager m;
};

// What went over the line, in turns: consecutive chunks in one direction joined.
QList<QPair<bool, QByteArray>> turns(const SimProcess &sim)
{
    QList<QPair<bool, QByteArray>> t;
    for (const SimLogEntry &e : sim.log()) {
        if (!t.isEmpty() && t.last().first == e.fromPc)
            t.last().second += e.bytes;
        else
            t.append({e.fromPc, e.bytes});
    }
    return t;
}

QStringList readNotes(const SimProcess &sim)
{
    QStringList reads;
    for (const QString &n : sim.notes())
        if (n.startsWith(QLatin1String("read ")))
            reads << n;
    return reads;
}

QString address(int block, int line)
{
    return QString::asprintf("%02X%X%02X", block - 1, 1 + line / 16, (line % 16) * 16);
}

// A memory image with block 1's header lines holding these fields (each
// line padded with blanks), everything else zero.
QByteArray imageWithHeader(const QList<QByteArray> &fields)
{
    QByteArray image(30 * 4096, '\0');
    for (int i = 0; i < fields.size(); ++i)
        image.replace(i * 16, 16, fields[i].leftJustified(16, ' ', true));
    return image;
}

} // namespace

class DownloadSimTest : public QObject
{
    Q_OBJECT

private slots:
    void downloadsBlock_data();
    void downloadsBlock();
    void firstExchanges_data();
    void firstExchanges();
    void earlyEndKeepsEarlierFiles_data();
    void earlyEndKeepsEarlierFiles();
    void unwritableFileKeepsEarlierFiles();
    void incompleteDownloadWritesBesideEarlierFiles();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();
    void hostileNamesStayInTheFolder_data();
    void hostileNamesStayInTheFolder();
    void blockNumberBox();
};

void DownloadSimTest::downloadsBlock_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QSet<int>>("unreadFields");
    QTest::addColumn<QSet<int>>("unreadLines");
    QTest::addColumn<int>("reads");

    const QSet<int> none;
    QTest::newRow("default block: names with blanks, no reading lines") << 1 << QStringList{} << none << none << 10;
    QTest::newRow("step 0: 0505 gives 101 lines, two guides") << 4 << QStringList{} << none << none << 111;
    QTest::newRow("step 1: 0505 gives 51 lines, four guides") << 3 << QStringList{} << none << none << 61;
    QTest::newRow("needs 300 lines: stops after line F, F0") << 2 << QStringList{} << none << none << 250;
    // "north" (line 60) and reading lines 2 and 96: a wrong handshake for two,
    // a reply that is not hexadecimal for the third, once each: every line is asked again and read.
    QTest::newRow("faults that clear")
        << 4
        << QStringList{"--wake-reply-for", "03060=?", "--wake-reply-for", address(4, 2) + "=!!",
                       "--bad-hex", address(4, 96) + "x2"}
        << none << none << 10 + 101 + 2;
    // Faults that persist through the two further tries: the wake-ups 13 to
    // 15 guard reading line 2; line 96 is never hexadecimal (read 3 times).
    QTest::newRow("lines the unit did not give")
        << 4
        << QStringList{"--wake-reply-at", "13=!!", "--wake-reply-at", "14=!!", "--wake-reply-at", "15=!!",
                       "--bad-hex", address(4, 96)}
        << none << QSet<int>{2, 96} << 10 + 101 - 1 + 2;
}

void DownloadSimTest::downloadsBlock()
{
    QFETCH(int, block);
    QFETCH(QStringList, simArgs);
    QFETCH(QSet<int>, unreadFields);
    QFETCH(QSet<int>, unreadLines);
    QFETCH(int, reads);

    QTemporaryDir simDir;
    const QString imagePath = simDir.filePath("memory");
    SimProcess sim(simArgs + QStringList{"--memory", imagePath});
    QVERIFY2(sim.start(), "the simulator did not start");
    const QByteArray image = fileBytes(imagePath);
    QCOMPARE(image.size(), 30 * 4096);
    const KnownSurvey survey = startSurvey(block);
    const ExpectedFiles expected = expectedFiles(image, survey, unreadFields, unreadLines);

    WatchedRig rig(sim.device());
    Manager &m = rig.m;
    const QDir out(m.downloadFolder);
    m.setField(EditorField::downloadBlock, twoDigits(block));
    QList<bool> okStates;
    connect(&m, &Manager::downloadEnabledChanged, this, [&](bool on) { okStates << on; });
    // The message about missing lines comes when the files are in place.
    QList<QStringList> filesAtAlert;
    rig.op.onAlert = [&] { filesAtAlert << folderContents(out.path()).keys(); };

    const DownloadReport report = downloadData(m);

    const QString header = out.filePath(expected.stem + "dat.dat");
    const QString working = out.filePath("datiram.dat");
    const QString table = out.filePath(expected.stem + "num.dat");
    // Exactly the three files, nothing left under a temporary name.
    QCOMPARE(folderContents(out.path()).keys(),
             (QStringList{expected.stem + "dat.dat", expected.stem + "num.dat", "datiram.dat"}));
    const QStringList names = folderContents(out.path()).keys();
    QCOMPARE(fileBytes(header), expected.header);
    QCOMPARE(fileBytes(working), expected.working);
    QCOMPARE(fileBytes(table), expected.table);
    QCOMPARE(report.files, (QStringList{header, working, table}));
    QVERIFY(report.unwritten.isEmpty());

    // The survey the download hands on makes the same bytes, and knows what
    // is missing and why.
    const Survey &got = report.survey;
    QCOMPARE(got.surveyHeaderBytes(), expected.header);
    QCOMPARE(got.workingFileBytes(), expected.working);
    QCOMPARE(got.readingsTableBytes(), expected.table);
    QCOMPARE(got.block, block);
    QCOMPARE(got.port, sim.device());
    QCOMPARE(got.files, report.files);
    QVERIFY(got.downloadedUtc.isValid());
    QCOMPARE(got.linesExpected, survey.lines);
    QCOMPARE(int(got.lines.size()), survey.lines);
    QCOMPARE(got.complete(), unreadFields.isEmpty() && unreadLines.isEmpty());
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(got.headerLines[size_t(i)].isEmpty(), unreadFields.contains(i));
        if (!unreadFields.contains(i))
            QCOMPARE(got.headerLines[size_t(i)], image.mid((block - 1) * 4096 + i * 16, 16));
    }
    for (const SurveyLine &l : got.lines) {
        QCOMPARE(l.missing(), unreadLines.contains(l.index));
        if (l.missing())
            QVERIFY(!l.missingWhy.isEmpty());
        else
            QCOMPARE(l.raw, image.mid((block - 1) * 4096 + 256 + l.index * 16, 16));
    }

    const int lines = survey.lines;
    QCOMPARE(report.readingLines, lines);
    QCOMPARE(report.skippedHeaderLines, int(unreadFields.size()));
    QCOMPARE(report.skippedReadingLines, int(unreadLines.size()));
    QCOMPARE(readNotes(sim).size(), reads);
    if (unreadLines.isEmpty() && unreadFields.isEmpty()) {
        QCOMPARE(report.outcome, Outcome::Done);
        QCOMPARE(rig.op.alerts, QStringList());
    } else {
        QCOMPARE(report.outcome, Outcome::Incomplete);
        // One message, with the counts.
        QCOMPARE(rig.op.alerts.size(), 1);
        QCOMPARE(filesAtAlert, QList<QStringList>{names});
        QVERIFY2(rig.op.alerts[0].startsWith("Attention: "), qPrintable(rig.op.alerts[0]));
        QVERIFY2(rig.op.alerts[0].contains(QString("%1 of 10 header lines and %2 of %3 reading lines")
                                               .arg(unreadFields.size())
                                               .arg(unreadLines.size())
                                               .arg(lines)),
                 qPrintable(rig.op.alerts[0]));
    }

    // Progress: lines done of lines needed, cleared at the end.
    QList<QPair<int, int>> progress;
    for (int i = 0; i <= lines && lines > 0; ++i)
        progress << qMakePair(i, lines);
    progress << qMakePair(0, 0);
    QCOMPARE(rig.op.progressSteps, progress);

    // The file shown named the header file, then the table, and was cleared;
    // the address shown is the last one read.
    QCOMPARE(rig.op.exportFiles, (QStringList{QDir::toNativeSeparators(header), QDir::toNativeSeparators(table), QString()}));
    QCOMPARE(rig.op.memoryAddress, lines ? address(block, lines - 1) : QString::asprintf("%02X090", block - 1));
    // "Ok" off while it ran and on again; the busy indicator shown once; the timer stopped.
    QCOMPARE(okStates, (QList<bool>{false, true}));
    QCOMPARE(rig.op.busyShown, 1);
    QVERIFY(!rig.op.busy);
    QVERIFY(!m.unit.ticker.enabled());
    QVERIFY(!rig.port.isOpen());
}

void DownloadSimTest::firstExchanges_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("firstReply");
    QTest::newRow("block 1: page 00") << 1 << QByteArray("a00000\r") << QByteArray("a00010\r")
                                      << QByteArray("43 4C 49 45 4E 54 20 31 20 20 20 20 20 20 20 20");
    QTest::newRow("block 11: page 0A") << 11 << QByteArray("a0A000\r") << QByteArray("a0A010\r")
                                       << QByteArray("43 4C 49 45 4E 54 31 31 20 20 20 20 20 20 20 20");
    QTest::newRow("block 30: page 1D") << 30 << QByteArray("a1D000\r") << QByteArray("a1D010\r")
                                       << QByteArray("43 4C 49 45 4E 54 33 30 20 20 20 20 20 20 20 20");
}

void DownloadSimTest::firstExchanges()
{
    QFETCH(int, block);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, firstReply);
    SimProcess sim;
    QVERIFY2(sim.start(), "the simulator did not start");
    Rig rig(sim.device());
    rig.m.setField(EditorField::downloadBlock, twoDigits(block));
    QCOMPARE(downloadData(rig.m).outcome, Outcome::Done);

    // Each read after its own "}" answered "!".
    const auto t = turns(sim);
    QVERIFY2(t.size() >= 8, qPrintable(QString::number(t.size())));
    QCOMPARE(t[0], qMakePair(true, QByteArray("}")));
    QCOMPARE(t[1], qMakePair(false, QByteArray("!")));
    QCOMPARE(t[2], qMakePair(true, first));
    QCOMPARE(t[3].first, false);
    QCOMPARE(t[3].second.left(47), firstReply);
    QCOMPARE(t[4], qMakePair(true, QByteArray("}")));
    QCOMPARE(t[5], qMakePair(false, QByteArray("!")));
    QCOMPARE(t[6], qMakePair(true, second));

    // Ten header reads of that page and nothing else: a default block has no
    // reading lines.
    QList<QByteArray> expected;
    const QByteArray page = first.mid(1, 2);
    for (int offset = 0; offset <= 0x90; offset += 0x10)
        expected << "}" << "a" + page + "0" + QByteArray::number(offset, 16).toUpper().rightJustified(2, '0') + "\r";
    QCOMPARE(sim.commands(), expected);
}

void DownloadSimTest::earlyEndKeepsEarlierFiles_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<int>("reads");
    QTest::newRow("silent at the first wake-up") << QStringList{"--silent"} << 0;
    // Ten header lines and twenty reading lines, then nothing more.
    QTest::newRow("falls silent during the readings") << QStringList{"--hangup-after", "30"} << 30;
}

void DownloadSimTest::earlyEndKeepsEarlierFiles()
{
    QFETCH(QStringList, simArgs);
    QFETCH(int, reads);
    SimProcess sim(simArgs);
    QVERIFY2(sim.start(), "the simulator did not start");
    Rig rig(sim.device());
    // Each line read is "!" and its 50 bytes; then the unit says nothing more.
    rig.hurryWhen(sentAtLeast(sim, reads * 51));
    Manager &m = rig.m;
    const QString stem = startSurvey(4).stem();
    const QMap<QString, QByteArray> earlier{
        {stem + "dat.dat", "an earlier survey header"},
        {stem + "num.dat", "an earlier readings table"},
        {"datiram.dat", "earlier readings"},
    };
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
        QVERIFY(writeBytes(QDir(m.downloadFolder).filePath(it.key()), it.value()));
    m.setField(EditorField::downloadBlock, "04");

    const DownloadReport report = downloadData(m);

    QCOMPARE(report.outcome, Outcome::NotConnected);
    QCOMPARE(rig.op.alerts, QStringList{QStringLiteral("Attention: Marvolex not connected")});
    QCOMPARE(folderContents(m.downloadFolder), earlier);
    QVERIFY(report.files.isEmpty());
    QCOMPARE(readNotes(sim).size(), reads);
    // "Ok" stays off until a folder is confirmed again; nothing is left shown.
    QVERIFY(!m.downloadEnabled());
    QVERIFY(!rig.op.busy);
    QVERIFY(!rig.port.isOpen());
    QCOMPARE(rig.op.progressSteps.isEmpty() ? qMakePair(0, 0) : rig.op.progressSteps.last(), qMakePair(0, 0));
    QCOMPARE(rig.op.exportFiles.value(rig.op.exportFiles.size() - 1), QString());
}

void DownloadSimTest::unwritableFileKeepsEarlierFiles()
{
    // "datiram.dat" is a folder here (anything that keeps the file from being
    // written will do): none of the new files replaces an earlier one.
    SimProcess sim;
    QVERIFY2(sim.start(), "the simulator did not start");
    Rig rig(sim.device());
    Manager &m = rig.m;
    const QDir out(m.downloadFolder);
    const QString stem = startSurvey(3).stem();
    const QMap<QString, QByteArray> earlier{{stem + "dat.dat", "an earlier survey header"},
                                            {stem + "num.dat", "an earlier readings table"}};
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
        QVERIFY(writeBytes(out.filePath(it.key()), it.value()));
    QVERIFY(out.mkdir("datiram.dat"));
    m.setField(EditorField::downloadBlock, "03");

    const DownloadReport report = downloadData(m);

    QCOMPARE(report.outcome, Outcome::Incomplete);
    QVERIFY(report.files.isEmpty());
    QVERIFY(report.unwritten.contains(out.filePath("datiram.dat")));
    QCOMPARE(rig.op.alerts.size(), 1);
    QVERIFY2(rig.op.alerts[0].startsWith("Attention: cannot write ")
                 && rig.op.alerts[0].contains(QDir::toNativeSeparators(out.filePath("datiram.dat"))),
             qPrintable(rig.op.alerts[0]));
    QCOMPARE(folderContents(out.path()), earlier);
    QVERIFY(QFileInfo(out.filePath("datiram.dat")).isDir());
    // The unit is let go and the operator may try again into another folder.
    QVERIFY(!rig.port.isOpen());
    QVERIFY(!rig.op.busy);
    QVERIFY(m.downloadEnabled());
}

void DownloadSimTest::incompleteDownloadWritesBesideEarlierFiles()
{
    // Block 4, complete first; then reading line 2 never comes as hex pairs.
    // "Com 1" is a link that each simulator in turn points to itself.
    QTemporaryDir linkDir;
    const QString link = linkDir.filePath("line");
    Rig rig(link);
    Manager &m = rig.m;
    const QDir out(m.downloadFolder);
    const QString stem = startSurvey(4).stem();
    m.setField(EditorField::downloadBlock, "04");
    const auto download = [&](const QStringList &args) {
        SimProcess sim(args + QStringList{"--link", link});
        if (!sim.start())
            return DownloadReport{Outcome::BadInput};
        return downloadData(m);
    };
    QCOMPARE(download({}).outcome, Outcome::Done);
    const QMap<QString, QByteArray> complete = folderContents(out.path());
    QCOMPARE(complete.keys(), (QStringList{stem + "dat.dat", stem + "num.dat", "datiram.dat"}));

    rig.op.clear();
    const DownloadReport first = download({"--bad-hex", address(4, 2)});
    QCOMPARE(first.outcome, Outcome::Incomplete);
    QVERIFY(first.incompleteNames);
    const QStringList firstNames{stem + "dat-incomplete.dat", "datiram-incomplete.dat", stem + "num-incomplete.dat"};
    QCOMPARE(first.files, (QStringList{out.filePath(firstNames[0]), out.filePath(firstNames[1]),
                                       out.filePath(firstNames[2])}));
    QMap<QString, QByteArray> now = folderContents(out.path());
    for (auto it = complete.cbegin(); it != complete.cend(); ++it)
        QCOMPARE(now.value(it.key()), it.value()); // untouched
    QCOMPARE(now.size(), 6);
    QCOMPARE(now.value(firstNames[1]), first.survey.workingFileBytes());
    QCOMPARE(now.value(firstNames[1]).size(), (2 + 100) * 113);
    // One message: the counts, the missing depth, the names used.
    QCOMPARE(rig.op.alerts.size(), 1);
    QVERIFY2(rig.op.alerts[0].contains("0 of 10 header lines and 1 of 101 reading lines")
                 && rig.op.alerts[0].contains("Missing depths (m): 49.5")
                 && rig.op.alerts[0].contains(firstNames.join(", ")),
             qPrintable(rig.op.alerts[0]));

    // Again: those names are taken too.
    const DownloadReport second = download({"--bad-hex", address(4, 2)});
    QCOMPARE(second.files.value(1), out.filePath("datiram-incomplete-2.dat"));
    QCOMPARE(folderContents(out.path()).size(), 9);

    // A header line missing: no name made of the header.
    const DownloadReport headless = download({"--bad-hex", "03000"});
    QCOMPARE(headless.outcome, Outcome::Incomplete);
    // (The three names of a download share their mark.)
    QCOMPARE(headless.files, (QStringList{out.filePath("BLOCK04-dat-incomplete-3.dat"),
                                          out.filePath("datiram-incomplete-3.dat"),
                                          out.filePath("BLOCK04-num-incomplete-3.dat")}));
    QCOMPARE(headless.survey.headerLines[0], QByteArray());
    QCOMPARE(folderContents(out.path()).size(), 12);
    for (auto it = complete.cbegin(); it != complete.cend(); ++it)
        QCOMPARE(folderContents(out.path()).value(it.key()), it.value());
}

void DownloadSimTest::refusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("folder"); // relative to the test folder; "-" for none
    QTest::addColumn<QString>("message");
    const QString incorrect = "Attention: Incorrect block number";
    QTest::newRow("empty box") << "" << "out" << "Attention: Insert block number";
    QTest::newRow("00") << "00" << "out" << incorrect;
    QTest::newRow("31") << "31" << "out" << incorrect;
    QTest::newRow("letters") << "ab" << "out" << incorrect;
    QTest::newRow("no folder chosen") << "04" << "-" << "Attention: choose the download folder first";
    QTest::newRow("missing folder") << "04" << "gone" << "Attention: the folder %1 does not exist";
    QTest::newRow("a file, not a folder") << "04" << "afile" << "Attention: %1 is not a folder";
    QTest::newRow("below a file") << "04" << "afile/sub" << "Attention: the folder %1 does not exist";
}

void DownloadSimTest::refusedBeforeAnythingIsSent()
{
    QFETCH(QString, number);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    SimProcess sim;
    QVERIFY2(sim.start(), "the simulator did not start");
    Rig rig(sim.device());
    Manager &m = rig.m;
    QVERIFY(writeBytes(rig.dir.filePath("afile"), "x"));
    m.downloadFolder = folder == "-" ? QString() : rig.dir.filePath(folder);
    m.setField(EditorField::downloadBlock, number);

    const DownloadReport report = downloadData(m);

    QCOMPARE(report.outcome, Outcome::BadInput);
    if (message.contains("%1"))
        message = message.arg(QDir::toNativeSeparators(m.downloadFolder));
    QCOMPARE(rig.op.alerts, QStringList{message});
    QCOMPARE(rig.op.busyShown, 0);
    QVERIFY(m.downloadEnabled());
    QCOMPARE(m.field(EditorField::downloadBlock), number); // the box keeps its text
    // The unit was not even woken.
    QVERIFY(sim.markLog()); // the simulator has logged everything sent so far
    QCOMPARE(sim.received(), QByteArray());
    QVERIFY(!sim.notes().contains("port opened"));
}

void DownloadSimTest::hostileNamesStayInTheFolder_data()
{
    QTest::addColumn<QList<QByteArray>>("fields");
    QTest::addColumn<QString>("stem");
    auto header = [](QByteArray client, QByteArray site, QByteArray tube, QByteArray readout) {
        return QList<QByteArray>{client, site, tube, "0000", "1", "2", "+000", readout, "010124", "120000"};
    };
    QTest::newRow("up the tree") << header("../../ab", "..\\..\\cd", "/etc", "..")
                                 << ".._.._ab-.._.._cd-_etc-..-";
    QTest::newRow("a drive and characters Windows refuses")
        << header("C:\\x", "a*b?c\"d<", ">|", "::") << "C__x    -a_b_c_d_-__  -__-";
    QTest::newRow("control characters") << header("A\x01" "B\tC", "\x7F" "\x85", "T\r\n", "\x1B") << "A_B_C   -__      -T__ -_ -";
    QTest::newRow("dots only in every field") << header("........", "........", "....", "..")
                                              << "........-........-....-..-";
    // A block whose header was never written: every byte zero.
    QList<QByteArray> erased;
    for (int w : {8, 8, 4, 4, 1, 1, 4, 2, 8, 6})
        erased << QByteArray(w, '\0');
    QTest::newRow("erased header") << erased << "________-________-____-__-";
}

void DownloadSimTest::hostileNamesStayInTheFolder()
{
    QFETCH(QList<QByteArray>, fields);
    QFETCH(QString, stem);
    QTemporaryDir simDir;
    const QString imagePath = simDir.filePath("memory");
    QByteArray image = imageWithHeader(fields);
    if (fields[0].startsWith('\0'))
        image.fill('\0');
    QVERIFY(writeBytes(imagePath, image));
    SimProcess sim({"--memory", imagePath});
    QVERIFY2(sim.start(), "the simulator did not start");
    Rig rig(sim.device());
    Manager &m = rig.m;
    const QDir out(m.downloadFolder);
    const QStringList around = QDir(rig.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    m.setField(EditorField::downloadBlock, "01");

    const DownloadReport report = downloadData(m);

    QCOMPARE(report.outcome, Outcome::Done);
    QCOMPARE(folderContents(out.path()).keys(), (QStringList{stem + "dat.dat", stem + "num.dat", "datiram.dat"}));
    for (const QString &f : report.files)
        QCOMPARE(QFileInfo(f).absolutePath(), out.absolutePath());
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), around);
    // The header file keeps the bytes as the unit holds them.
    QCOMPARE(fileBytes(out.filePath(stem + "dat.dat")).left(42),
             padded("Cliente: ;" + fields[0].leftJustified(8, ' ', true), 40) + "\r ");
}

void DownloadSimTest::blockNumberBox()
{
    Rig rig;
    Manager &m = rig.m;
    QCOMPARE(m.field(EditorField::downloadBlock), QStringLiteral("01"));

    // Typing does not change DownloadBlock: "+" steps from it.
    m.setField(EditorField::downloadBlock, "07");
    stepDownloadBlock(m, 1);
    QCOMPARE(m.field(EditorField::downloadBlock), QStringLiteral("02"));
    stepDownloadBlock(m, -1);
    stepDownloadBlock(m, -1);
    QCOMPARE(m.field(EditorField::downloadBlock), QStringLiteral("01"));
    for (int i = 0; i < 35; ++i)
        stepDownloadBlock(m, 1);
    QCOMPARE(m.field(EditorField::downloadBlock), QStringLiteral("30"));
    QCOMPARE(m.editor.downloadBlock, 30);

    // Leaving the box: a message only outside 1..30, the box keeps its text.
    const QList<QPair<QString, int>> accepted{{"01", 1}, {"30", 30}, {"7x", 7}, {" 5", 5}};
    for (const auto &[typed, n] : accepted) {
        m.setField(EditorField::downloadBlock, typed);
        QCOMPARE(checkDownloadBlockNumber(m), n);
    }
    QCOMPARE(rig.op.alerts, QStringList());
    for (const QString typed : {"00", "31", "x", ""}) {
        m.setField(EditorField::downloadBlock, typed);
        QCOMPARE(checkDownloadBlockNumber(m), 0);
        QCOMPARE(m.field(EditorField::downloadBlock), typed);
    }
    QCOMPARE(rig.op.alerts, (QStringList{"Attention: Incorrect block number", "Attention: Incorrect block number",
                                         "Attention: Incorrect block number", "Attention: Insert block number"}));
}

QTEST_GUILESS_MAIN(DownloadSimTest)
#include "tst_download_sim.moc"
