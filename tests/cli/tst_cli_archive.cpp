// marvolex-cli's archive commands as a separate process on an archive of
// its own: import, list, show, export, delete, and a file that is not an
// archive.

#include "archiveresults.h"
#include "clirun.h"
#include "simprocess.h"

#include "../archive/surveymaker.h"

#include "exportfiles.h"
#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/exportsurvey.h"
#include "survey/csv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Reads the whole file; a file that is missing or cannot be opened gives an empty array, so a byte
// comparison against non-empty expected content fails rather than passing silently.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps `count` surveys of distinct tubes in the archive by import; the id
// of the first.
QString importSome(const std::function<CliResult(QStringList)> &cli, const QString &folder, int count)
{
    // Each survey goes into its own subfolder and gets tube 1000+i and seed i, so for count 3 the
    // tubes are 1000, 1001 and 1002 and no two surveys are the same.
    for (int i = 0; i < count; ++i) {
        // The index is padded to three digits: i = 7 gives "s007", so the folders sort in the
        // order they were written.
        const QString sub = QDir(folder).filePath(QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')));
        QDir().mkpath(sub);
        QString error;
        writtenExportFiles(makeSurvey({.tube = QByteArray::number(1000 + i), .seed = i}), sub, &error);
    }
    // Takes the first space-separated word of import's standard output, which is the id at the
    // start of its first line: output "12 …\n13 …\n" gives "12". An import that printed nothing
    // gives an empty string, which the callers reject through toInt() > 0.
    return QString::fromUtf8(cli({QStringLiteral("import"), folder}).out).section(u' ', 0, 0);
}

} // namespace

// Each test slot runs marvolex-cli as a separate process against an archive file inside a
// temporary folder that init() replaces before every test, so no test sees another's surveys.
class CliArchiveTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void importListShowExportDelete();
    void badArgumentsAndBadArchive_data();
    void badArgumentsAndBadArchive();
    void surveyIdsAreReadAlike_data();
    void surveyIdsAreReadAlike();
    void controlCharactersDoNotReachTheTerminal();
    void downloadIsArchived();
    void downloadWithAnUnusableArchive();
    void csvToStandardOutputNeverToADevice();
    void importStopsAtTheFirstInterrupt();
    void importSaysWhatItSkipped();
    void downloadSaysWhoseFilesItReplaced();

private:
    // `args` is taken by value so the two prepends do not touch the caller's list. Prepending the
    // path first and "--archive" second leaves the order "--archive <path> …". The working folder
    // is the test folder, so relative names such as "geo.csv" or "nowhere" are resolved there.
    CliResult cli(QStringList args, const QByteArray &input = {})
    {
        args.prepend(archivePath());
        args.prepend(QStringLiteral("--archive"));
        return runCli(args, input, m_dir->path());
    }
    // The archive lives inside the per-test folder; because init() makes a new folder, each test
    // starts with no archive file at all.
    QString archivePath() const { return m_dir->filePath(QStringLiteral("surveys.sqlite")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void CliArchiveTest::init()
{
    // Assigning a new folder destroys the previous QTemporaryDir, which removes that folder with
    // everything the last test left in it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void CliArchiveTest::importListShowExportDelete()
{
    const Survey acme = makeSurvey({.seed = 1});
    const Survey geo = makeSurvey({.client = "GEO LAB ", .site = "PIER 12 ", .tube = "T 12", .seed = 2});
    // The second survey sits two levels deeper than the first, so import of "field" must search
    // subfolders to find both.
    const QString site = m_dir->filePath(QStringLiteral("field/day1"));
    const QString other = m_dir->filePath(QStringLiteral("field/day2/deeper"));
    QVERIFY(QDir().mkpath(site) && QDir().mkpath(other));
    QString error;
    const QStringList acmeFiles = writtenExportFiles(acme, site, &error);
    // A survey's export is three files: header, working file and readings table (the names are
    // compared further down).
    QVERIFY2(acmeFiles.size() == 3, qPrintable(error));
    QVERIFY(writtenExportFiles(geo, other, &error).size() == 3);
    // Its name ends like a readings table, but its content is not one, so import has to read it
    // and reject it.
    QFile bad(m_dir->filePath(QStringLiteral("field/day2/broken-num.dat")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a table");
    bad.close();

    // Two surveys kept; the broken table is named and skipped.
    CliResult r = cli({QStringLiteral("import"), m_dir->filePath(QStringLiteral("field"))});
    // One skipped file is enough for status 2, even though both good surveys are stored.
    QVERIFY2(r.status == 2, qPrintable(r.describe()));
    const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    // Import prints one standard-output line per survey stored.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(r.err.contains("broken-dat.dat") || r.err.contains("broken"), r.err.constData());
    QVERIFY(r.err.contains("2 surveys imported, 0 already in the archive, 1 skipped"));

    // The same files again: nothing new.
    r = cli({QStringLiteral("import"), acmeFiles[2]});
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    QVERIFY(r.out.contains("(already in the archive)"));

    r = cli({QStringLiteral("surveys")});
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    QCOMPARE(r.out.count('\n'), 2);
    // The filter "pier" is lower case while the site is "PIER 12 ", so matching ignores case;
    // exactly one line proves the ACME survey is excluded.
    r = cli({QStringLiteral("surveys"), QStringLiteral("pier")});
    QCOMPARE(r.out.count('\n'), 1);
    QVERIFY(r.out.contains("GEO LAB"));
    const QString geoId = QString::fromUtf8(r.out).trimmed().section(u' ', 0, 0);
    QVERIFY(geoId.toLongLong() > 0);

    r = cli({QStringLiteral("survey"), geoId});
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    QVERIFY(r.out.contains("Cliente: ;GEO LAB"));
    QVERIFY(r.out.contains("Lines read: 51 of 51"));

    // The export files again, byte for byte, and the CSV file.
    const QString again = m_dir->filePath(QStringLiteral("again"));
    // Export to a folder prints one line per file written, three in all.
    r = cli({QStringLiteral("export"), geoId, again});
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    QCOMPARE(r.out.count('\n'), 3);
    // The header and the table carry the survey's stem ("<stem>dat.dat", "<stem>num.dat"), while
    // the working file always has the fixed name "datiram.dat".
    QCOMPARE(bytesOf(QDir(again).filePath(geo.stem() + QStringLiteral("dat.dat"))), geo.surveyHeaderBytes());
    QCOMPARE(bytesOf(QDir(again).filePath(QStringLiteral("datiram.dat"))), geo.workingFileBytes());
    QCOMPARE(bytesOf(QDir(again).filePath(geo.stem() + QStringLiteral("num.dat"))), geo.readingsTableBytes());
    r = cli({QStringLiteral("export"), geoId, QStringLiteral("--csv"), QStringLiteral("geo.csv")});
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    QString csvError;
    // "geo.csv" was given relative, so it is written into the working folder, which is where it is
    // read back from.
    const auto fromCsv = readSurveyCsv(m_dir->filePath(QStringLiteral("geo.csv")), &csvError);
    QVERIFY2(fromCsv, qPrintable(csvError));
    // Reading the CSV back must give the same readings table bytes, so the CSV loses nothing of
    // the table.
    QCOMPARE(fromCsv->readingsTableBytes(), geo.readingsTableBytes());

    // Delete asks; without a terminal the answer is Cancel.
    r = cli({QStringLiteral("delete"), geoId});
    // runCli gives standard input as a pipe, not a terminal, so the question cannot be answered;
    // status 3 and the unchanged count below show Cancel was taken.
    QVERIFY2(r.status == 3, qPrintable(r.describe()));
    QVERIFY(r.err.contains("WILL BE DELETED FROM THE ARCHIVE, WOULD YOU LIKE TO CONTINUE ?"));
    QCOMPARE(cli({QStringLiteral("surveys")}).out.count('\n'), 2);
    // "-y" answers the question in advance, so the survey is deleted without asking.
    r = cli({QStringLiteral("-y"), QStringLiteral("delete"), geoId});
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    QCOMPARE(cli({QStringLiteral("surveys")}).out.count('\n'), 1);
    r = cli({QStringLiteral("survey"), geoId});
    // A deleted id is reported like any id that was never used: status 2 and "no survey <id>".
    QCOMPARE(r.status, 2);
    QVERIFY(r.err.contains("no survey " + geoId.toLatin1()));
}

void CliArchiveTest::badArgumentsAndBadArchive_data()
{
    // Each row gives the arguments, whether the archive file is first replaced by a text file, and
    // a piece of the expected standard-error message.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("notAnArchive");
    QTest::addColumn<QString>("message");
    QTest::newRow("id not a number") << QStringList{"survey", "x1"} << false << "is not a survey id";
    QTest::newRow("id zero") << QStringList{"delete", "0"} << false << "is not a survey id";
    QTest::newRow("export without folder or csv") << QStringList{"export", "1"} << false << "export takes";
    // "nowhere" is relative to the empty test folder, so it cannot exist.
    QTest::newRow("import of nothing there") << QStringList{"import", "nowhere"} << false << "no such file";
    QTest::newRow("not an archive: list") << QStringList{"surveys"} << true << "not a survey archive";
    QTest::newRow("not an archive: import") << QStringList{"import", "."} << true << "not a survey archive";
}

void CliArchiveTest::badArgumentsAndBadArchive()
{
    QFETCH(QStringList, args);
    QFETCH(bool, notAnArchive);
    QFETCH(QString, message);
    const QByteArray notes = "client;site\nACME;DAM\n";
    // The file at the archive path holds a few lines of text, so opening it as an archive must
    // fail.
    if (notAnArchive) {
        QFile f(archivePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(notes);
    }
    const CliResult r = cli(args);
    QVERIFY2(r.status == 2, qPrintable(r.describe()));
    QVERIFY2(r.err.contains(message.toUtf8()), qPrintable(r.describe()));
    if (notAnArchive) {
        // The message names the archive path in native separators, and the file must stay byte for
        // byte as written: a bad archive is reported, never overwritten or converted.
        QVERIFY(r.err.contains(QDir::toNativeSeparators(archivePath()).toUtf8()));
        QCOMPARE(bytesOf(archivePath()), notes);
    }
}

void CliArchiveTest::surveyIdsAreReadAlike_data()
{
    // Each row is a command with the placeholder "ID" in place of the survey id; the row's name is
    // the joined command, e.g. "export ID --csv x.csv".
    QTest::addColumn<QStringList>("args"); // ID stands for the id given
    const QList<QStringList> commands{{"survey", "ID"},          {"export", "ID", "out"}, {"export", "ID", "--csv", "x.csv"},
                                      {"check", "ID"},           {"compare", "ID"},       {"compare", "1", "ID"},
                                      {"report", "ID", "r.pdf"}, {"tube", "ID"},          {"tube", "1", "baseline=ID"},
                                      {"history", "ID"},         {"-y", "delete", "ID"}};
    for (const QStringList &command : commands)
        QTest::newRow(qPrintable(command.join(u' '))) << command;
}

// Every command that takes a survey id reads it, opens the archive and
// finds the survey the same way: the same message for the same mistake,
// exit status 2, nothing written.
void CliArchiveTest::surveyIdsAreReadAlike()
{
    QFETCH(QStringList, args);
    {
        // The scope closes the test's own Archive before any program runs, so only the program has
        // the file open.
        Archive a;
        ARCHIVE_VERIFY(a.open(archivePath()));
        const auto stored = SurveyStore(a).store(makeSurvey());
        ARCHIVE_VERIFY(stored);
        // The one stored survey has id 1, so in rows such as "compare 1 ID" the "1" names a real
        // survey and only the substituted id is wrong.
        QCOMPARE(stored->id, 1);
    }
    // Kept to prove that a rejected id writes nothing into the archive.
    const QByteArray before = bytesOf(archivePath());
    // Three kinds of mistake: not a number, zero, and a number with no survey. Only the last one
    // needs the archive to be opened and names its path.
    const QList<QPair<QString, QByteArray>> mistakes{
        {"x1", "Attention: \"x1\" is not a survey id (the number \"surveys\" shows)\n"},
        {"0", "Attention: \"0\" is not a survey id (the number \"surveys\" shows)\n"},
        {"99", "Attention: " + QDir::toNativeSeparators(archivePath()).toUtf8() + ": there is no survey 99\n"},
    };
    for (const auto &[id, message] : mistakes) {
        QStringList given = args;
        // The placeholder is replaced inside each argument too: "baseline=ID" becomes
        // "baseline=99".
        given.replaceInStrings(QStringLiteral("ID"), id);
        const CliResult r = cli(given);
        QVERIFY2(r.status == 2, qPrintable(id + u'\n' + r.describe()));
        // The message must be the last thing written to standard error, ending in a line break.
        QVERIFY2(r.err.endsWith(message), qPrintable(id + u'\n' + r.describe()));
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(bytesOf(archivePath()), before);
        // Only the archive is in the folder afterwards: no "out" folder, "x.csv" or "r.pdf" was
        // made before the id was rejected.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("surveys.sqlite")});
    }
}

void CliArchiveTest::controlCharactersDoNotReachTheTerminal()
{
    // A garbled client name holding an escape sequence that clears the screen.
    const Survey garbled = makeSurvey({.client = "\x1b[2J" "\x07" "AB "});
    QString error;
    // The export files go straight into the test folder, which is then imported as a whole.
    QVERIFY(writtenExportFiles(garbled, m_dir->path(), &error).size() == 3);
    CliResult r = cli({QStringLiteral("import"), m_dir->path()});
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    const QString id = QString::fromUtf8(r.out).section(u' ', 0, 0);
    for (const QStringList &args : {QStringList{"surveys"}, QStringList{"survey", id}}) {
        r = cli(args);
        QVERIFY2(r.status == 0, qPrintable(r.describe()));
        QVERIFY2(!r.out.contains('\x1b') && !r.out.contains('\x07'), r.out.constData());
        // Each control character is printed as "?": "\x1b[2J\x07AB" comes out as "?[2J?AB", so the
        // text stays readable while the escape sequence loses its effect.
        QVERIFY2(r.out.contains("?[2J?AB"), r.out.constData());
        QVERIFY2(!r.out.contains("incomplete"), r.out.constData());
    }
}

void CliArchiveTest::downloadIsArchived()
{
    SimProcess sim;
    QVERIFY2(sim.start(), "the simulator did not start");
    const QString header = m_dir->filePath(QStringLiteral("intestazione"));
    const QString out = m_dir->filePath(QStringLiteral("out"));
    // Downloads block 3 from the simulator's device into "out"; the same list is run twice to show
    // a repeated download is recognised.
    const QStringList download{"--header-file", header, "--port", sim.device(), "download", "3", out};
    CliResult r = cli(download);
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    QVERIFY2(r.out.endsWith("archived as survey 1\n"), qPrintable(r.describe()));
    r = cli(download);
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    QVERIFY2(r.out.endsWith("already archived as survey 1\n"), qPrintable(r.describe()));

    r = cli({QStringLiteral("surveys")});
    QCOMPARE(r.out.count('\n'), 1);
    // The single survey counts both downloads and shows all 51 of its 51 lines read.
    QVERIFY2(r.out.contains("GEO LAB") && r.out.contains("51/51 lines  2 downloads"), r.out.constData());
    r = cli({QStringLiteral("survey"), QStringLiteral("1")});
    QVERIFY2(r.out.contains("Block: 3"), r.out.constData());
    QVERIFY2(r.out.contains(QStringLiteral("Port: %1").arg(sim.device()).toUtf8()), r.out.constData());

    // Made again from the archive: the files the download wrote.
    const QString again = m_dir->filePath(QStringLiteral("again"));
    // An export from the archive must give the same three file names and the same bytes the
    // download itself wrote.
    QCOMPARE(cli({QStringLiteral("export"), QStringLiteral("1"), again}).status, 0);
    const QStringList names = QDir(out).entryList(QDir::Files);
    QCOMPARE(names.size(), 3);
    QCOMPARE(QDir(again).entryList(QDir::Files), names);
    for (const QString &name : names)
        QCOMPARE(bytesOf(QDir(again).filePath(name)), bytesOf(QDir(out).filePath(name)));
}

void CliArchiveTest::downloadWithAnUnusableArchive()
{
    SimProcess sim;
    QVERIFY2(sim.start(), "the simulator did not start");
    // The archive path holds plain text, so the download can still write its files but cannot
    // store the survey.
    const QByteArray notes = "not an archive\n";
    {
        QFile f(archivePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(notes);
    }
    const QString out = m_dir->filePath(QStringLiteral("out"));
    const CliResult r = cli({"--header-file", m_dir->filePath(QStringLiteral("intestazione")), "--port",
                             sim.device(), "download", "3", out});
    QVERIFY2(r.status == 2, qPrintable(r.describe()));
    QVERIFY2(r.err.contains(("Attention: the survey was not archived: " + QDir::toNativeSeparators(archivePath())
                             + ": not a survey archive").toUtf8()),
             qPrintable(r.describe()));
    // The three files are written and listed on standard output even though archiving failed, and
    // the failure alone makes the status 2.
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 3);
    QCOMPARE(r.out.count('\n'), 3); // the files, no survey
    QCOMPARE(bytesOf(archivePath()), notes);
}

void CliArchiveTest::csvToStandardOutputNeverToADevice()
{
    // The lambda passes the test's own cli(), so importSome imports into this test's archive.
    const QString id = importSome([this](QStringList a) { return cli(a); }, m_dir->filePath(QStringLiteral("in")), 1);
    QVERIFY(id.toInt() > 0);
    const CliResult file = cli({QStringLiteral("export"), id, QStringLiteral("--csv"), QStringLiteral("a.csv")});
    QVERIFY2(file.status == 0, qPrintable(file.describe()));
    const QByteArray csv = bytesOf(m_dir->filePath(QStringLiteral("a.csv")));
    QVERIFY(csv.startsWith("# client,"));
    // "-" and /dev/stdout: the CSV itself on standard output, nothing else.
    for (const QString &target : {QStringLiteral("-"), QStringLiteral("/dev/stdout")}) {
        const CliResult r = cli({QStringLiteral("export"), id, QStringLiteral("--csv"), target});
        QVERIFY2(r.status == 0, qPrintable(r.describe()));
        QCOMPARE(r.out, csv);
    }
    // A named pipe and a device node stay what they are (this runs as root
    // in the field: a regular file would replace the system's node).
    const QString fifo = m_dir->filePath(QStringLiteral("fifo"));
    // A named pipe at the target path; export and report must refuse it rather than write into it
    // or replace it.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QStringList targets{fifo};
    const QString node = m_dir->filePath(QStringLiteral("mynull"));
    // Making a character device needs privileges; when mknod fails, only the named pipe is tried.
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        targets << node;
    for (const QString &target : targets) {
        for (const QStringList &args : {QStringList{QStringLiteral("export"), id, QStringLiteral("--csv"), target},
                                        QStringList{QStringLiteral("report"), id, target}}) {
            const CliResult r = cli(args);
            QVERIFY2(r.status == 2, qPrintable(r.describe()));
            QVERIFY2(r.err.contains("not a regular file"), qPrintable(r.describe()));
            QVERIFY2(r.err.contains(QFile::encodeName(QDir::toNativeSeparators(target))), qPrintable(r.describe()));
            // After the refused run the target still exists and is still a pipe or a character
            // device, not a regular file put in its place.
            struct stat st {};
            QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
            QVERIFY(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
        }
    }
}

void CliArchiveTest::importStopsAtTheFirstInterrupt()
{
    const QString in = m_dir->filePath(QStringLiteral("in"));
    for (int i = 0; i < 40; ++i) {
        const QString sub = QDir(in).filePath(QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')));
        QVERIFY(QDir().mkpath(sub));
        QString error;
        QVERIFY(writtenExportFiles(makeSurvey({.tube = QByteArray::number(1000 + i), .seed = i}), sub, &error).size() == 3);
    }
    // A QProcess is used directly instead of runCli, because the test needs the process id and has
    // to read standard output while the program runs.
    QProcess p;
    p.setProgram(QStringLiteral(MARVOLEX_CLI_PATH));
    p.setArguments({QStringLiteral("--archive"), archivePath(), QStringLiteral("import"), in});
    p.setWorkingDirectory(m_dir->path());
    p.start();
    QVERIFY(p.waitForStarted(10000));
    // At the first survey stored the program is held still, the signal sent,
    // and let go: it must stop after the survey it is storing.
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // Reads until the first complete line, i.e. the first survey stored, giving up after 60 s or
    // when the program has already ended.
    while (!out.contains('\n') && clock.elapsed() < 60000 && p.state() == QProcess::Running) {
        p.waitForReadyRead(1000);
        out += p.readAllStandardOutput();
    }
    QVERIFY2(out.contains('\n'), p.readAllStandardError().constData());
    // Stopped first, the program receives SIGINT while held and handles it only after SIGCONT, so
    // the interrupt arrives after at least one survey was reported.
    const pid_t pid = pid_t(p.processId());
    ::kill(pid, SIGSTOP);
    ::kill(pid, SIGINT);
    ::kill(pid, SIGCONT);
    QVERIFY(p.waitForFinished(60000));
    out += p.readAllStandardOutput();
    const QByteArray err = p.readAllStandardError();
    // Exit code 130 follows the usual 128-plus-signal-number convention for SIGINT.
    QCOMPARE(p.exitCode(), 130);
    const int stored = int(out.count('\n'));
    // Between 1 and 39 lines: the import stopped early, and did so only after finishing a survey.
    QVERIFY2(stored >= 1 && stored < 40, out.constData());
    QVERIFY2(err.contains(QStringLiteral("marvolex-cli: import interrupted: %1 surveys imported, 0 already in the "
                                         "archive, 0 skipped").arg(stored).toUtf8()),
             err.constData());
    // What was said stored is in the archive, and nothing else.
    QCOMPARE(cli({QStringLiteral("surveys")}).out.count('\n'), stored);
}

void CliArchiveTest::importSaysWhatItSkipped()
{
    const QString in = m_dir->filePath(QStringLiteral("in"));
    // A hidden folder holding a complete survey: import must skip it, name it, and count it as
    // skipped, which alone makes the status 2.
    const QString hidden = QDir(in).filePath(QStringLiteral(".old"));
    QVERIFY(QDir().mkpath(hidden));
    QString error;
    QVERIFY(writtenExportFiles(makeSurvey(), hidden, &error).size() == 3);
    // A name with a line break in it: stored, shown escaped on one line.
    const QString odd = QDir(in).filePath(QStringLiteral("day\n2"));
    QVERIFY(QDir().mkpath(odd));
    QVERIFY(writtenExportFiles(makeSurvey({.tube = "I-08"}), odd, &error).size() == 3);
    const CliResult r = cli({QStringLiteral("import"), in});
    QVERIFY2(r.status == 2, qPrintable(r.describe()));
    QVERIFY2(r.err.contains("marvolex-cli: skipped " + QFile::encodeName(hidden) + ": a hidden folder, not searched"),
             qPrintable(r.describe()));
    QVERIFY2(r.err.contains("1 surveys imported, 0 already in the archive, 1 skipped"), qPrintable(r.describe()));
    QCOMPARE(r.out.count('\n'), 1);
    // The break is printed as the two characters backslash and "n", so the path stays on one
    // output line.
    QVERIFY2(r.out.contains("day\\n2/"), r.out.constData());
}

void CliArchiveTest::downloadSaysWhoseFilesItReplaced()
{
    // Block 3 of the simulator: GEO LAB, PIER 12, T 12, readout 02, 14/05/24
    // 09:15:00. The files of the tube's earlier surveys carry the same names.
    auto earlier = [](const QByteArray &date, const QByteArray &time) {
        Survey s = makeSurvey({.client = "GEO LAB ", .site = "PIER 12 ", .tube = "T 12", .date = date,
                               .time = time, .seed = 7});
        // With the same client, site, tube and readout as block 3, the earlier survey's files
        // carry the same names as the download's, so the download overwrites them.
        s.header.fields[size_t(BlockHeader::Field::readoutNo)] = "02";
        return s;
    };
    SimProcess sim;
    QVERIFY2(sim.start(), "the simulator did not start");
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    QString error;
    QVERIFY(writtenExportFiles(earlier("120424", "081000"), out, &error).size() == 3);
    CliResult r = cli({QStringLiteral("import"), out});
    // The earlier survey is stored first and becomes survey 1.
    QVERIFY2(r.status == 0 && r.out.startsWith("1 "), qPrintable(r.describe()));
    const QStringList download{"--header-file", m_dir->filePath(QStringLiteral("intestazione")), "--port",
                               sim.device(), "download", "3", out};
    r = cli(download);
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    // The download stores block 3 as survey 2 and names the survey whose files it replaced. A time
    // of "081000" is shown as "08:10" while "074530" below shows as "07:45:30": seconds appear
    // only when they are not zero.
    QVERIFY2(r.out.endsWith("archived as survey 2\nreplaced the files of the survey of 12/04/24 08:10, kept in "
                            "the archive as survey 1\n"),
             qPrintable(r.describe()));

    // The same survey again: nothing of another survey was replaced.
    r = cli(download);
    // The files in "out" are now block 3's own, so nothing of another survey is replaced and no
    // second line appears.
    QVERIFY2(r.out.endsWith("already archived as survey 2\n"), qPrintable(r.describe()));

    // Files of a survey the archive never had: kept now, from what they held.
    QVERIFY(writtenExportFiles(earlier("110324", "074530"), out, &error).size() == 3);
    r = cli(download);
    QVERIFY2(r.out.endsWith("already archived as survey 2\nreplaced the files of the survey of 11/03/24 "
                            "07:45:30, kept in the archive as survey 3\n"),
             qPrintable(r.describe()));
    r = cli({QStringLiteral("survey"), QStringLiteral("3")});
    // Survey 3 was built from the overwritten files alone: date 11/03/24 and all 51 lines read.
    QVERIFY2(r.out.contains("Data: ;11/03/24") && r.out.contains("Lines read: 51 of 51"), r.out.constData());
}

// The test runs without a GUI application object, which suits a test that only starts processes
// and reads files.
QTEST_GUILESS_MAIN(CliArchiveTest)
#include "tst_cli_archive.moc"
