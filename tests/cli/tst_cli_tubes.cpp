// marvolex-cli tubes as a separate process: every tube at a glance, worst
// first, its exit status the worst state (an overdue tube does not change
// it), the survey interval set with `tube ID interval=DAYS`, the rows as CSV.

#include "archiveresults.h"
#include "clitest.h"

#include "../archive/surveymaker.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"

#include <QRegularExpression>
#include <QTemporaryDir>

class CliTubesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void statusAndOrder_data();
    void statusAndOrder();
    void intervalAndDue();
    void csvRows();

private:
    CliResult cli(QStringList args)
    {
        args.prepend(archivePath());
        args.prepend(QStringLiteral("--archive"));
        return runCli(args, {}, m_dir.path());
    }
    QString archivePath() const { return m_dir.filePath(QStringLiteral("surveys.sqlite")); }
    // The tube column of each line of the table (after the header).
    static QStringList tubesListed(const QByteArray &out)
    {
        QStringList tubes;
        const QList<QByteArray> lines = out.split('\n');
        const int at = int(lines.value(0).indexOf("tube "));
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (!lines[i].isEmpty())
                tubes << QString::fromUtf8(lines[i].mid(at).split(' ').first());
        return tubes;
    }

    QTemporaryDir m_dir;
    QMap<QString, qint64> m_newest; // tube -> its newest survey's id
};

// Five tubes: I-07 past its alarm level, I-08 past its alert level, T 12
// normal (surveyed today), B-3 with no level, Q-1 of another client past
// its alert level. Different seeds make different readings: moves of
// hundreds of reading units.
void CliTubesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Archive a;
    ARCHIVE_VERIFY(a.open(archivePath()));
    const QDate today = QDate::currentDate();
    const QByteArray todayText = today.toString(QStringLiteral("ddMMyy")).toLatin1();
    struct Tube
    {
        QByteArray client, site, tube;
        QList<QByteArray> dates;
        QString levels;
    };
    const QList<Tube> tubes{
        {"ACME SP ", "NORTHDAM", "I-07", {"100524", "200524"}, QStringLiteral("alarm=1")},
        {"ACME SP ", "NORTHDAM", "I-08", {"100524", "200524"}, QStringLiteral("alert=1")},
        {"GEO LAB ", "PIER 12 ", "T 12", {"100524", todayText}, QStringLiteral("alert=1000000")},
        {"ACME SP ", "SLOPE  B", "B-3 ", {"100524", "170524"}, QString()},
        {"ZETA    ", "HILL    ", "Q-1 ", {"100524", "170524"}, QStringLiteral("alert=1")},
    };
    int seed = 1;
    for (const Tube &t : tubes) {
        qint64 id = 0;
        for (const QByteArray &date : t.dates)
            id = SurveyStore(a).store(makeSurvey({.client = t.client, .site = t.site, .tube = t.tube, .date = date, .seed = seed++}))
                     ->id;
        m_newest.insert(QString::fromLatin1(t.tube.trimmed()), id);
        if (!t.levels.isEmpty())
            QVERIFY(TubeSettingsStore(a).setTubeSettings({QString::fromLatin1(t.client), QString::fromLatin1(t.site),
                                       QString::fromLatin1(t.tube)},
                                      {{t.levels.section(u'=', 0, 0), t.levels.section(u'=', 1)}}));
    }
}

void CliTubesTest::statusAndOrder_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("all: alarm first, then alert, then by client, site, tube")
        << QString() << 4 << QStringList{"I-07", "I-08", "Q-1", "B-3", "T"};
    QTest::newRow("an alert is the worst") << QStringLiteral("I-08") << 3 << QStringList{"I-08"};
    QTest::newRow("by site, case aside") << QStringLiteral("slope") << 0 << QStringList{"B-3"};
    QTest::newRow("by client") << QStringLiteral("GEO") << 0 << QStringList{"T"};
    QTest::newRow("nothing found") << QStringLiteral("nowhere") << 0 << QStringList{};
}

void CliTubesTest::statusAndOrder()
{
    QFETCH(QString, filter);
    QFETCH(int, status);
    QFETCH(QStringList, order);
    QStringList args{QStringLiteral("tubes")};
    if (!filter.isEmpty())
        args << filter;
    const CliResult r = cli(args);
    CHECK_RUN(r, status);
    QVERIFY2(r.out.startsWith("state "), r.out.constData());
    QCOMPARE(tubesListed(r.out), order);
    QVERIFY(r.err.isEmpty());
}

void CliTubesTest::intervalAndDue()
{
    const QString t12 = QString::number(m_newest.value(QStringLiteral("T 12")));
    const QString b3 = QString::number(m_newest.value(QStringLiteral("B-3")));
    for (const QString &bad : {QStringLiteral("interval=0"), QStringLiteral("interval=seven"),
                               QStringLiteral("interval=-3"), QStringLiteral("interval=2.5")}) {
        const CliResult r = cli({QStringLiteral("tube"), t12, bad});
        QVERIFY2(r.status == 2 && r.err.startsWith("Attention: interval "), qPrintable(bad + r.describe()));
    }
    // Without an interval the tube's settings print as they always did.
    CliResult r = cli({QStringLiteral("tube"), t12});
    CHECK_RUN(r, 0);
    QVERIFY(!r.out.contains("interval"));

    r = cli({QStringLiteral("tube"), t12, QStringLiteral("interval=7")});
    CHECK_RUN(r, 0);
    QVERIFY2(r.out.contains("\ninterval: 7 days\n"), r.out.constData());
    r = cli({QStringLiteral("tube"), b3, QStringLiteral("interval=14")});
    CHECK_RUN(r, 0);

    // T 12 was surveyed today: due in 7 days; B-3 last in May 2024: overdue,
    // which changes no exit status.
    r = cli({QStringLiteral("tubes"), QStringLiteral("GEO")});
    CHECK_RUN(r, 0);
    QVERIFY2(QRegularExpression(QStringLiteral(" 7 days +due in 7 days\n")).match(QString::fromUtf8(r.out)).hasMatch(),
             r.out.constData());
    r = cli({QStringLiteral("tubes"), QStringLiteral("SLOPE")});
    CHECK_RUN(r, 0);
    const qint64 late = QDate(2024, 5, 17).daysTo(QDate::currentDate()) - 14;
    QVERIFY2(QRegularExpression(QStringLiteral(" 14 days +overdue %1 days\n").arg(late)).match(QString::fromUtf8(r.out)).hasMatch(),
             r.out.constData());

    // Cleared: gone again.
    r = cli({QStringLiteral("tube"), b3, QStringLiteral("interval=")});
    CHECK_RUN(r, 0);
    QVERIFY(!r.out.contains("interval"));
}

void CliTubesTest::csvRows()
{
    CliResult r = cli({QStringLiteral("tubes"), QStringLiteral("NORTHDAM"), QStringLiteral("--csv"), QStringLiteral("-")});
    CHECK_RUN(r, 4);
    const QList<QByteArray> lines = r.out.split('\n');
    QCOMPARE(lines.size(), 4); // header, two tubes, the empty rest
    QVERIFY(lines[0].startsWith("state,client,site,tube,surveys,last_survey,days_since,largest,"));
    QVERIFY2(lines[1].startsWith("alarm,ACME SP,NORTHDAM,I-07,2,2024-05-20 10:15,"), lines[1].constData());
    QVERIFY2(lines[2].startsWith("alert,ACME SP,NORTHDAM,I-08,2,2024-05-20 10:15,"), lines[2].constData());
    QVERIFY(lines[1].endsWith("\r"));

    const QString file = m_dir.filePath(QStringLiteral("tubes.csv"));
    r = cli({QStringLiteral("tubes"), QStringLiteral("--csv"), file});
    CHECK_RUN(r, 4);
    QVERIFY(r.out.startsWith("state "));
    QVERIFY(r.out.endsWith((file + u'\n').toUtf8()));
    QCOMPARE(fileBytes(file).count('\n'), 6);
}

QTEST_GUILESS_MAIN(CliTubesTest)
#include "tst_cli_tubes.moc"
