// marvolex-cli's tube commands as a separate process: the settings printed,
// set and refused; and a tube surveyed six times, downloaded from the
// simulator, whose history finds the shear zone, exits by the levels and
// shows the bias-shifted survey straight once corrected.

#include "archiveresults.h"
#include "clitest.h"

#include "../archive/surveymaker.h"

#include "archive/archive.h"
#include "archive/surveystore.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The columns of the history CSV's row at `depth`, by header name.
QHash<QString, QString> csvRow(const QByteArray &csv, const QString &depth)
{
    QStringList head;
    for (const QByteArray &line : csv.split('\n')) {
        const QString l = QString::fromUtf8(line).trimmed();
        if (l.startsWith(QStringLiteral("depth_m,")))
            head = l.split(u',');
        else if (!head.isEmpty() && l.startsWith(depth + u',')) {
            QHash<QString, QString> row;
            const QStringList cells = l.split(u',');
            for (qsizetype i = 0; i < head.size(); ++i)
                row.insert(head[i], cells.value(i));
            return row;
        }
    }
    return {};
}

} // namespace

class CliTubeTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void settingsPrintedSetAndRefused();
    void tubeSeriesFromTheSimulator();
    void historyCsvTargets();
    void probeErrorsRecovered();

private:
    CliResult cli(QStringList args)
    {
        args.prepend(archivePath());
        args.prepend(QStringLiteral("--archive"));
        return runCli(args, {}, m_dir->path());
    }
    QString archivePath() const { return m_dir->filePath(QStringLiteral("surveys.sqlite")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void CliTubeTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void CliTubeTest::settingsPrintedSetAndRefused()
{
    qint64 first = 0, second = 0, other = 0;
    {
        Archive a;
        ARCHIVE_VERIFY(a.open(archivePath()));
        first = SurveyStore(a).store(makeSurvey({.date = "100524", .seed = 1}))->id;
        second = SurveyStore(a).store(makeSurvey({.date = "200524", .seed = 2}))->id;
        other = SurveyStore(a).store(makeSurvey({.tube = "I-08", .seed = 3}))->id;
    }
    const QString id = QString::number(second);
    CliResult r = cli({QStringLiteral("tube"), id});
    CHECK_RUN(r, 0);
    QVERIFY(r.out.startsWith("tube: ACME SP, NORTHDAM, tube I-07 (2 surveys)\n"));
    QVERIFY(r.out.contains(QStringLiteral("baseline: survey %1 (the oldest; none set)\n").arg(first).toUtf8()));
    QVERIFY(r.out.contains("k: not set (values in reading units)\n"));

    r = cli({QStringLiteral("tube"), id, QStringLiteral("k=25000"), QStringLiteral("alert=10"),
             QStringLiteral("stable=45-50"), QStringLiteral("reduction=pairs"), QStringLiteral("baseline=") + id,
             QStringLiteral("exclude=") + QString::number(first)});
    CHECK_RUN(r, 0);
    QVERIFY2(r.out.contains(QStringLiteral("baseline: survey %1\n").arg(second).toUtf8()), r.out.constData());
    for (const char *line : {"k: 25000\n", "alert: 10 mm\n", "stable: 45.0-50.0 m\n", "reduction: pairs\n"})
        QVERIFY2(r.out.contains(line), line);
    QVERIFY(r.out.contains(QStringLiteral("excluded: %1\n").arg(first).toUtf8()));

    // A bad value anywhere: a message, status 2, nothing of the line stored.
    const QList<QStringList> bad{
        {QStringLiteral("k=500"), QStringLiteral("alert=ten")},
        {QStringLiteral("k=500"), QStringLiteral("stable=50-45")},
        {QStringLiteral("k=500"), QStringLiteral("colour=red")},
        {QStringLiteral("k=500"), QStringLiteral("alarm")},
        {QStringLiteral("k=500"), QStringLiteral("exclude=")},
        {QStringLiteral("k=500"), QStringLiteral("baseline=") + QString::number(other)},
        {QStringLiteral("k=500"), QStringLiteral("include=999")},
        {QStringLiteral("k=500"), QStringLiteral("fixed-end=middle")},
        {QStringLiteral("k=5")},
        {QStringLiteral("k=500"), QStringLiteral("alarm=5")}, // under the alert level of 10
    };
    for (const QStringList &args : bad) {
        r = cli(QStringList{QStringLiteral("tube"), id} + args);
        QVERIFY2(r.status == 2, qPrintable(args.join(u' ') + u'\n' + r.describe()));
        QVERIFY2(r.err.startsWith("Attention: "), qPrintable(r.describe()));
        QVERIFY(r.out.isEmpty());
    }
    r = cli({QStringLiteral("tube"), id});
    QVERIFY2(r.out.contains("k: 25000\n"), qPrintable(r.describe()));

    // KEY= clears one; include takes a survey back.
    r = cli({QStringLiteral("tube"), id, QStringLiteral("alert="), QStringLiteral("include=") + QString::number(first)});
    CHECK_RUN(r, 0);
    QVERIFY(r.out.contains("alert: not set\n"));
    QVERIFY(r.out.contains("excluded: none\n"));

    // The history and its CSV file.
    const QString csv = m_dir->filePath(QStringLiteral("history.csv"));
    r = cli({QStringLiteral("history"), id, QStringLiteral("--csv"), csv});
    CHECK_RUN(r, 0);
    QCOMPARE(r.out.count('\n'), 4); // column names, two surveys, the file
    QVERIFY(bytesOf(csv).startsWith("# client,ACME SP \r\n"));
    r = cli({QStringLiteral("history"), QStringLiteral("12x")});
    CHECK_RUN(r, 2);
}

// Six surveys a week apart; a shear zone at 12.5 m grows by 60 units on A
// and 25 on B a survey (with K 25000 and 500 mm steps 1.2 mm and 0.5 mm):
// the newest has moved sqrt(6.0^2 + 2.5^2) = 6.5 mm there. Survey 3 has a
// probe bias shift of +40 units on A in both passes.
void CliTubeTest::tubeSeriesFromTheSimulator()
{
    START_SIM(sim, "--tube-series", "6", "--shear-depth", "12.5");
    QStringList ids;
    for (int block = 1; block <= 6; ++block) {
        const CliResult d = cli({QStringLiteral("--port"), sim.device(), QStringLiteral("download"),
                                 QString::number(block), m_dir->filePath(QStringLiteral("out"))});
        CHECK_RUN(d, 0);
        const auto m = QRegularExpression(QStringLiteral("archived as survey (\\d+)")).match(QString::fromLocal8Bit(d.out));
        QVERIFY2(m.hasMatch(), qPrintable(d.describe()));
        ids << m.captured(1);
    }
    const QString newest = ids.last();
    CHECK_RUN(cli({QStringLiteral("tube"), newest, QStringLiteral("k=25000")}), 0);

    CliResult r = cli({QStringLiteral("history"), newest});
    CHECK_RUN(r, 0);
    const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 7);
    for (int i = 0; i < 6; ++i)
        QVERIFY2(lines[i + 1].trimmed().startsWith(ids[i] + u' '), qPrintable(lines[i + 1]));
    // The newest line: id, date, time, largest, its depth, ...
    const QStringList cells = lines.last().simplified().split(u' ');
    QCOMPARE(cells[1], QStringLiteral("05/04/24"));
    QCOMPARE(cells[3], QStringLiteral("6.50"));
    QCOMPARE(cells[4], QStringLiteral("12.5"));

    struct Levels
    {
        QStringList settings;
        int status;
        QString state;
    };
    const QList<Levels> cases{
        {{QStringLiteral("alert=6.4")}, 3, QStringLiteral("ALERT: 6.5 mm at 12.5 m (alert level 6.4 mm)")},
        {{QStringLiteral("alert=6.6")}, 0, QStringLiteral("normal")},
        {{QStringLiteral("alert=6"), QStringLiteral("alarm=6.4")}, 4,
         QStringLiteral("ALARM: 6.5 mm at 12.5 m (alarm level 6.4 mm)")},
        {{QStringLiteral("alert=6"), QStringLiteral("alarm=6.6")}, 3,
         QStringLiteral("ALERT: 6.5 mm at 12.5 m (alert level 6.0 mm)")},
        {{QStringLiteral("alert="), QStringLiteral("alarm="), QStringLiteral("rate-alert=0.18")}, 3,
         QStringLiteral("ALERT: 0.19 mm/day at 12.5 m (rate alert level 0.18 mm/day)")},
        {{QStringLiteral("rate-alert="), QStringLiteral("rate-alarm=0.19")}, 0, QStringLiteral("normal")},
    };
    for (const Levels &c : cases) {
        CHECK_RUN(cli(QStringList{QStringLiteral("tube"), newest} + c.settings), 0);
        r = cli({QStringLiteral("history"), newest});
        QVERIFY2(r.status == c.status, qPrintable(c.settings.join(u' ') + u'\n' + r.describe()));
        QVERIFY2(QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts).last().contains(c.state),
                 qPrintable(r.describe()));
    }

    // The bias-shifted survey leans: 11 lines from 30.0 m to 25.0 m of
    // +40 units are 8.8 mm on A at 25.0 m. Corrected over 25.0-30.0 m it is
    // straight there, and the shear zone still shows.
    const QString csv = m_dir->filePath(QStringLiteral("tube.csv"));
    const QString a3 = QStringLiteral("A ") + ids[2];
    CHECK_RUN(cli({QStringLiteral("history"), newest, QStringLiteral("--csv"), csv}), 0);
    QCOMPARE(csvRow(bytesOf(csv), QStringLiteral("25.0")).value(a3), QStringLiteral("8.800"));
    CHECK_RUN(cli({QStringLiteral("tube"), newest, QStringLiteral("stable=25.0-30.0")}), 0);
    CHECK_RUN(cli({QStringLiteral("history"), newest, QStringLiteral("--csv"), csv}), 0);
    const QByteArray corrected = bytesOf(csv);
    for (const char *depth : {"30.0", "27.5", "25.0", "13.0"})
        QCOMPARE(csvRow(corrected, QLatin1String(depth)).value(a3), QStringLiteral("0.000"));
    QCOMPARE(csvRow(corrected, QStringLiteral("12.5")).value(a3), QStringLiteral("2.400"));
    QVERIFY(corrected.contains("correction A 0.8000 B -0.5000"));

    // Read both ways, the bias cancels without any correction.
    CHECK_RUN(cli({QStringLiteral("tube"), newest, QStringLiteral("stable="), QStringLiteral("reduction=pairs")}), 0);
    CHECK_RUN(cli({QStringLiteral("history"), newest, QStringLiteral("--csv"), csv}), 0);
    QCOMPARE(csvRow(bytesOf(csv), QStringLiteral("25.0")).value(a3), QStringLiteral("0.000"));
    QCOMPARE(csvRow(bytesOf(csv), QStringLiteral("12.5")).value(QStringLiteral("A ") + newest),
             QStringLiteral("6.000"));
}

// The history CSV goes where the survey CSV may: "-" is standard output
// (alone, so it can be piped), a named pipe under the name is refused and
// left as it is, and a client that a spreadsheet would read as a formula is
// written as text.
void CliTubeTest::historyCsvTargets()
{
    qint64 id = 0;
    {
        Archive a;
        ARCHIVE_VERIFY(a.open(archivePath()));
        SurveyStore(a).store(makeSurvey({.client = "=1+1    ", .date = "100524", .seed = 1}));
        id = SurveyStore(a).store(makeSurvey({.client = "=1+1    ", .date = "200524", .seed = 2}))->id;
    }
    CliResult r = cli({QStringLiteral("history"), QString::number(id), QStringLiteral("--csv"), QStringLiteral("-")});
    CHECK_RUN(r, 0);
    QVERIFY2(r.out.startsWith("# client,'=1+1    \r\n"), qPrintable(r.describe()));
    QVERIFY(r.out.contains("\r\ndepth_m,"));
    QVERIFY(!r.out.contains("state")); // the table is not mixed into the CSV

    const QString fifo = m_dir->filePath(QStringLiteral("pipe.csv"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const char *option : {"--csv", "--pdf"}) {
        r = cli({QStringLiteral("history"), QString::number(id), QLatin1String(option), fifo});
        CHECK_RUN(r, 2);
        QVERIFY2(r.err.contains("not a regular file"), qPrintable(r.describe()));
        QVERIFY(!QFileInfo(fifo).isFile() && QFileInfo::exists(fifo));
    }
}

// Six surveys from the simulator, four with a probe error each: a bias shift
// (+40 units on A, -25 on B: with K 25000 and 500 mm steps 0.8 and -0.5 mm),
// 1.0 % sensitivity, 1.0 degree of rotation, readings 50 mm deeper. Fitted
// over 15-30 m (clear of the shear zone, here at 7.5 m) each comes back within
// 10 % and significant, and the stable zone's RMS falls at least five-fold
// once the significant terms are taken off. Read both ways, the bias shift
// is a checksum shift that `check` flags, and the shear zone's spikes are
// deformation.
void CliTubeTest::probeErrorsRecovered()
{
    START_SIM(sim, "--tube-series", "6", "--shear-depth", "7.5", "--bias-shift-survey", "2", "--sensitivity-survey", "3=1.0",
              "--rotation-survey", "4=1.0", "--depth-shift-survey", "5=50");
    QStringList ids;
    for (int block = 1; block <= 6; ++block) {
        const CliResult d = cli({QStringLiteral("--port"), sim.device(), QStringLiteral("download"),
                                 QString::number(block), m_dir->filePath(QStringLiteral("out"))});
        CHECK_RUN(d, 0);
        const auto m = QRegularExpression(QStringLiteral("archived as survey (\\d+)")).match(QString::fromLocal8Bit(d.out));
        QVERIFY2(m.hasMatch(), qPrintable(d.describe()));
        ids << m.captured(1);
    }
    // Without a stable range there is nothing to fit over.
    CliResult r = cli({QStringLiteral("diagnose"), ids[2]});
    CHECK_RUN(r, 2);
    QVERIFY2(r.err.contains("no stable range"), qPrintable(r.describe()));
    CHECK_RUN(cli({QStringLiteral("tube"), ids[0], QStringLiteral("k=25000"), QStringLiteral("stable=15-30")}), 0);
    r = cli({QStringLiteral("diagnose"), ids[0]});
    CHECK_RUN(r, 2);
    QVERIFY2(r.err.contains("is the tube's baseline"), qPrintable(r.describe()));

    struct Injected
    {
        int survey;
        const char *term;
        double a, b;
    };
    const Injected injected[] = {{1, "bias", 0.8, -0.5}, {2, "sensitivity", 1.0, 1.0}, {3, "rotation", 1.0, 1.0},
                                 {4, "depth", 50, 50}};
    for (const Injected &e : injected) {
        r = cli({QStringLiteral("diagnose"), ids[e.survey], QStringLiteral("--json")});
        CHECK_RUN(r, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(o.value(QStringLiteral("survey")).toInteger(), ids[e.survey].toLongLong());
        QCOMPARE(o.value(QStringLiteral("baseline")).toInteger(), ids[0].toLongLong());
        QCOMPARE(o.value(QStringLiteral("units")).toString(), QStringLiteral("mm"));
        for (int c = 0; c < 2; ++c) {
            const QJsonObject axis = o.value(c ? QStringLiteral("B") : QStringLiteral("A")).toObject();
            const QJsonObject term = axis.value(QLatin1String(e.term)).toObject();
            const double expected = c ? e.b : e.a;
            const double value = term.value(QStringLiteral("value")).toDouble();
            qInfo("%s %s: %.4f (se %.4f), RMS %.4f -> %.4f mm", e.term, c ? "B" : "A", value,
                  term.value(QStringLiteral("se")).toDouble(), axis.value(QStringLiteral("rms_before")).toDouble(),
                  axis.value(QStringLiteral("rms_after")).toDouble());
            QVERIFY2(std::abs(value - expected) <= 0.1 * std::abs(expected), qPrintable(QString::fromUtf8(r.out)));
            QVERIFY(term.value(QStringLiteral("significant")).toBool());
            QVERIFY2(axis.value(QStringLiteral("rms_after")).toDouble() * 5
                         <= axis.value(QStringLiteral("rms_before")).toDouble(),
                     qPrintable(QString::fromUtf8(r.out)));
        }
        // The text says the same.
        r = cli({QStringLiteral("diagnose"), ids[e.survey]});
        CHECK_RUN(r, 0);
        QVERIFY2(QRegularExpression(QStringLiteral("\\n  %1 +[-+0-9.]+.*significant\\n").arg(QLatin1String(e.term)))
                     .match(QString::fromUtf8(r.out))
                     .hasMatch(),
                 qPrintable(r.describe()));
    }

    // Corrected with auto, the sensitivity survey stands still over the
    // stable range; the history says what it took off; cleared again.
    CHECK_RUN(cli({QStringLiteral("tube"), ids[0], QStringLiteral("correct=") + ids[2] + QStringLiteral(":auto")}), 0);
    r = cli({QStringLiteral("tube"), ids[0]});
    QVERIFY2(r.out.contains(QStringLiteral("corrected: %1 (auto)\n").arg(ids[2]).toUtf8()), qPrintable(r.describe()));
    r = cli({QStringLiteral("history"), ids[0]});
    CHECK_RUN(r, 0);
    QVERIFY2(QRegularExpression(QStringLiteral("\\n *%1 .*sensitivity A (0\\.9|1\\.0)\\d %, B (0\\.9|1\\.0)\\d %").arg(ids[2]))
                 .match(QString::fromUtf8(r.out))
                 .hasMatch(),
             qPrintable(r.describe()));
    CHECK_RUN(cli({QStringLiteral("tube"), ids[0], QStringLiteral("correct=") + ids[2] + u':'}), 0);
    QVERIFY(!cli({QStringLiteral("tube"), ids[0]}).out.contains("corrected:"));
    for (const QString &bad : {QStringLiteral("correct=") + ids[2] + QStringLiteral(":speed"),
                               QStringLiteral("correct=") + ids[2], QStringLiteral("correct=999:auto")}) {
        r = cli({QStringLiteral("tube"), ids[0], bad});
        QVERIFY2(r.status == 2 && r.err.startsWith("Attention: "), qPrintable(bad + u'\n' + r.describe()));
    }

    // Read both ways: the bias shift moved the checksums (2 x 40 on A,
    // 2 x -25 on B); the shear zone's spikes have normal checksums.
    CHECK_RUN(cli({QStringLiteral("tube"), ids[0], QStringLiteral("reduction=pairs")}), 0);
    r = cli({QStringLiteral("check"), ids[1]});
    QVERIFY2(r.status == 1, qPrintable(r.describe()));
    QVERIFY2(r.out.contains("checksum shift A +80.0 units since the baseline\n"), qPrintable(r.describe()));
    QVERIFY2(r.out.contains("checksum shift B -50.0 units since the baseline\n"), qPrintable(r.describe()));
    r = cli({QStringLiteral("check"), ids[5]});
    QVERIFY2(r.out.contains("local deformation at 7.5 m\n"), qPrintable(r.describe()));
    QVERIFY2(!r.out.contains("spike at 7.5 m"), qPrintable(r.describe()));
    r = cli({QStringLiteral("diagnose"), ids[1], QStringLiteral("--json")});
    CHECK_RUN(r, 0);
    const QJsonObject checksum =
        QJsonDocument::fromJson(r.out).object().value(QStringLiteral("checksum")).toObject().value(QStringLiteral("A")).toObject();
    QCOMPARE(checksum.value(QStringLiteral("shift")).toDouble(), 80.0);
    QVERIFY(checksum.value(QStringLiteral("shift_significant")).toBool());

    // An alert level above the alarm level is refused, nothing stored.
    r = cli({QStringLiteral("tube"), ids[0], QStringLiteral("alert=20"), QStringLiteral("alarm=12")});
    CHECK_RUN(r, 2);
    QVERIFY2(r.err.contains("alert level 20 is above the alarm level 12"), qPrintable(r.describe()));
    QVERIFY(cli({QStringLiteral("tube"), ids[0]}).out.contains("alert: not set\n"));
    // A value the command takes reads back as it was.
    r = cli({QStringLiteral("tube"), ids[0], QStringLiteral("k=100000"), QStringLiteral("alert=0.0000001"),
             QStringLiteral("alarm=100000"), QStringLiteral("stable=0-100000")});
    CHECK_RUN(r, 0);
    for (const char *line : {"k: 100000\n", "alert: 0.0000001 mm\n", "alarm: 100000 mm\n", "stable: 0.0-100000.0 m\n"})
        QVERIFY2(r.out.contains(line), qPrintable(QLatin1String(line) + r.describe()));
}

QTEST_GUILESS_MAIN(CliTubeTest)
#include "tst_cli_tube.moc"
