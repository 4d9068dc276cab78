// A survey downloaded through the simulated unit with a spiked reading and a
// line the unit garbles: the check, the "Survey" window and marvolex-cli
// check name both. marvolex-cli compare on a case worked out by hand, and
// report without a display.

#include "archiveresults.h"
#include "clirun.h"
#include "rig.h"
#include "simprocess.h"

#include "../survey/craftedmemory.h"
#include "../survey/surveymaker.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"
#include "form/downloadform.h"
#include "survey/quality.h"
#include "ui/surveyview.h"

#include <QApplication>
#include <QListWidget>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The flags in the order checkSurvey returns them and the quality list shows them, for block 02 of
// the crafted memory with its garbled line.
const QStringList faultyFlags = {QStringLiteral("missing at 125.0 m"),
                                 QStringLiteral("cut short: 30.0 m to 0.5 m not in the survey"),
                                 QStringLiteral("spike at 37.5 m S1 (+12000)")};
// The verdict counts 239 lines: the 240 lines less the one that is missing, followed by the flags
// joined with "; ".
const QString faultyVerdict = QStringLiteral(
    "Block 02: 239 lines, 3 flags (missing at 125.0 m; cut short: 30.0 m to 0.5 m not in the survey; "
    "spike at 37.5 m S1 (+12000))");

QStringList textsOf(const QList<QualityFlag> &flags)
{
    QStringList t;
    for (const QualityFlag &f : flags)
        t << f.text;
    return t;
}

// marvolex-cli in an environment of the test's choosing.
CliResult runCliIn(const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MARVOLEX_CLI_PATH), args);
    CliResult r;
    // A program that never starts gives back r untouched, with no output.
    if (!p.waitForStarted(5000))
        return r;
    // Standard input is closed so a program that reads it sees end of input instead of waiting.
    p.closeWriteChannel();
    // After 60 s the process is killed; it then has no normal exit, so r.status keeps its default
    // and the caller's status check fails.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    if (p.exitStatus() == QProcess::NormalExit)
        r.status = p.exitCode();
    return r;
}

} // namespace

class CliSurveyTest : public QObject
{
    Q_OBJECT
private slots:
    void downloadFlagsInWindowAndCheck();
    void compareHandComputed();
    void reportWithoutDisplay();
    void badIds();
};

void CliSurveyTest::downloadFlagsInWindowAndCheck()
{
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("memory.bin"));
    QVERIFY(crafted::writeMemory(image));
    // The simulated unit serves the crafted memory image and garbles crafted::badHexLine in what
    // it sends.
    SimProcess sim({QStringLiteral("--memory"), image, QStringLiteral("--bad-hex"), crafted::badHexLine});
    QVERIFY(sim.start());

    // The window's download: the survey it hands on carries both faults.
    {
        Rig rig(sim.device());
        rig.m.setField(EditorField::downloadBlock, QStringLiteral("02"));
        const DownloadReport r = downloadData(rig.m);
        // The garbled line is kept as a missing line, not dropped, so the survey still has all 240
        // lines.
        QCOMPARE(r.survey.lines.size(), 240);
        QVERIFY(r.survey.lines[50].missing());
        QCOMPARE(r.survey.lines[crafted::spikedLine].reading(0).value(), crafted::spikeValue);
        const QList<QualityFlag> flags = checkSurvey(r.survey);
        QCOMPARE(textsOf(flags), faultyFlags);
        QCOMPARE(verdict(r.survey, flags), faultyVerdict);

        // The view is built on the downloaded survey and read through its child widgets without
        // being shown.
        SurveyView view(r.survey);
        // The view lives on the stack, so it must not delete itself when closed.
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        auto *list = view.findChild<QListWidget *>(QStringLiteral("qualityList"));
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        QCOMPARE(shown, faultyFlags);
    }

    // The command line: the download keeps the survey in the archive; check it.
    const QString archive = dir.filePath(QStringLiteral("surveys.sqlite"));
    const CliResult d = runCli({QStringLiteral("--archive"), archive, QStringLiteral("--port"), sim.device(),
                                QStringLiteral("download"), QStringLiteral("2"), dir.filePath(QStringLiteral("out"))});
    QVERIFY2(d.status == 1, qPrintable(d.describe())); // a line skipped
    // The download's output names the id under which the survey was archived; check is then run on
    // that id.
    const QRegularExpressionMatch kept =
        QRegularExpression(QStringLiteral("archived as survey (\\d+)")).match(QString::fromLocal8Bit(d.out));
    QVERIFY2(kept.hasMatch(), qPrintable(d.describe()));
    const QString id = kept.captured(1);
    const CliResult check = runCli({QStringLiteral("--archive"), archive, QStringLiteral("check"), id});
    QVERIFY2(check.status == 1, qPrintable(check.describe()));
    // Check prints the verdict line first, then each flag on a line of its own.
    QCOMPARE(QString::fromLocal8Bit(check.out), faultyVerdict + u'\n' + faultyFlags.join(u'\n') + u'\n');
}

// Baseline 3.0, 2.0, 1.0 m; the survey one line deeper. Changes S1 +10, +30,
// -10, summed from 3.0 m up 10, 40, 30; S2 0, +10, -5: 0, 10, 5. K 20000 at
// 1 m: a unit is 0.05 mm.
void CliSurveyTest::compareHandComputed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("surveys.sqlite"));
    qint64 baseId = 0, nowId = 0;
    {
        // Builds a survey from (S1, S2) pairs: the i-th line gets a and b and their negatives -a
        // and -b in the next two channels, zeros elsewhere; lines beyond the list get 0, 0 from
        // value().
        auto listed = [](const QByteArray &depth, QList<std::pair<int, int>> values, const QByteArray &date) {
            int i = 0;
            Survey s = makeSurvey(depth, "1", "2", [&](double) {
                const auto [a, b] = values.value(i++);
                return std::array<int, 8>{a, b, -a, -b, 0, 0, 0, 0};
            });
            s.header.fields[BlockHeader::date] = date;
            // The stored header line is the date padded with spaces to 16 characters.
            s.headerLines[BlockHeader::date] = date.leftJustified(16, ' ');
            s.downloadedUtc = QDateTime::currentDateTimeUtc();
            return s;
        };
        Archive a;
        ARCHIVE_VERIFY(a.open(path));
        const auto base = SurveyStore(a).store(listed("0030", {{100, -50}, {200, 0}, {300, 50}}, "130524"));
        // The extra deepest line, 999 and 7, has no baseline line to compare with; the other three
        // pairs line up with the baseline's depths.
        const auto now = SurveyStore(a).store(listed("0040", {{999, 7}, {110, -50}, {230, 10}, {290, 45}}, "130624"));
        QVERIFY(base && now);
        baseId = base->id;
        nowId = now->id;
        QVERIFY(TubeSettingsStore(a).setBaseline(baseId));
        // The probe constant is set on the tube of the current survey, found through its key.
        QVERIFY(TubeSettingsStore(a).setProbeConstant(TubeKey::of(*SurveyStore(a).load(nowId)), 20000.0));
    }
    const CliResult r = runCli({QStringLiteral("--archive"), path, QStringLiteral("compare"), QString::number(nowId)});
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    const QStringList lines = QString::fromLocal8Bit(r.out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[0], QStringLiteral("survey %1 (13/06/24 10:45:07) against survey %2 (13/05/24 10:45:07)").arg(nowId).arg(baseId));
    // Columns are depth, then for S1 now, baseline, change, change summed from the bottom and the
    // two in mm, then the same for S2; at 3.0 m S1 110 - 100 = +10 units, times 0.05 mm is 0.50.
    QCOMPARE(lines[2].simplified(), QStringLiteral("3.0 +110 +100 +10 +10 0.50 0.50 -50 -50 0 0 0.00 0.00"));
    QCOMPARE(lines[3].simplified(), QStringLiteral("2.0 +230 +200 +30 +40 1.50 2.00 +10 0 +10 +10 0.50 0.50"));
    // At 1.0 m S2 45 - 50 = -5, or -0.25 mm, and its sum 0 + 10 - 5 = 5, or 0.25 mm.
    QCOMPARE(lines[4].simplified(), QStringLiteral("1.0 +290 +300 -10 +30 -0.50 1.50 +45 +50 -5 +5 -0.25 0.25"));

    // The baseline itself compared with its tube's baseline: given, it is compared.
    const CliResult same = runCli({QStringLiteral("--archive"), path, QStringLiteral("compare"), QString::number(baseId),
                                   QString::number(baseId)});
    QCOMPARE(same.status, 0);
    // Without one: said, and a bad-input status.
    const CliResult none = runCli({QStringLiteral("--archive"), path, QStringLiteral("compare"), QString::number(baseId)});
    QCOMPARE(none.status, 2);
    QVERIFY(none.err.contains("has no baseline"));
}

void CliSurveyTest::reportWithoutDisplay()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("surveys.sqlite"));
    qint64 id = 0;
    {
        Archive a;
        ARCHIVE_VERIFY(a.open(path));
        Survey s = makeSurvey("1500", "0", "4");
        s.downloadedUtc = QDateTime::currentDateTimeUtc();
        id = SurveyStore(a).store(s)->id;
    }
    // No display of any kind and no platform asked for.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these removed Qt finds no display and is given no platform, so the report must be drawn
    // without one.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const CliResult r = runCliIn({QStringLiteral("--archive"), path, QStringLiteral("report"), QString::number(id), pdf},
                                 env);
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A PDF file begins with the five bytes "%PDF-".
    QVERIFY(f.read(5) == "%PDF-");

    // A report into a folder that does not exist is bad input: status 2 and a message.
    const CliResult bad = runCliIn({QStringLiteral("--archive"), path, QStringLiteral("report"), QString::number(id),
                                    dir.filePath(QStringLiteral("no/such/folder/report.pdf"))},
                                   env);
    QCOMPARE(bad.status, 2);
    QVERIFY2(bad.err.contains("Attention: the report"), qPrintable(bad.describe()));
}

void CliSurveyTest::badIds()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("surveys.sqlite"));
    // A non-numeric id, unknown ids, zero and a negative id, for check, compare with one and two
    // ids and report; each must be refused as bad input.
    for (const QStringList &args : {QStringList{QStringLiteral("check"), QStringLiteral("x")},
                                    QStringList{QStringLiteral("check"), QStringLiteral("99")},
                                    QStringList{QStringLiteral("compare"), QStringLiteral("0")},
                                    QStringList{QStringLiteral("compare"), QStringLiteral("99"), QStringLiteral("98")},
                                    QStringList{QStringLiteral("report"), QStringLiteral("-1"), QStringLiteral("r.pdf")}}) {
        const CliResult r = runCli(QStringList{QStringLiteral("--archive"), path} + args, {}, dir.path());
        QVERIFY2(r.status == 2, qPrintable(r.describe()));
        QVERIFY2(r.err.contains("Attention: "), qPrintable(r.describe()));
    }
    // The refused report writes no file into the folder the commands ran from.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("r.pdf"))));
}

// QTEST_MAIN gives the test a QApplication, which the SurveyView widget needs.
QTEST_MAIN(CliSurveyTest)
#include "tst_cli_survey.moc"
