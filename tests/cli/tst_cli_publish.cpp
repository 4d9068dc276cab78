// marvolex-cli publish as a separate process: the site written, a foreign
// folder refused with status 2 and left byte for byte, and a publish killed
// half-way that leaves the previous site whole (the next one clears what
// it left).

#include "archiveresults.h"
#include "clitest.h"

#include "../archive/surveymaker.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTemporaryDir>

#include <csignal>

namespace {

// Maps every entry under dir, hidden and system ones included, by its path relative to dir to the
// SHA-1 of its bytes; two snapshots compare equal only when the same entries hold the same bytes,
// so a stray lock or leftover hidden folder shows up.
QMap<QString, QByteArray> contents(const QString &dir)
{
    QMap<QString, QByteArray> all;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        all.insert(QDir(dir).relativeFilePath(path), QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha1));
    }
    return all;
}

} // namespace

class CliPublishTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void publishedAndReplaced();
    void foreignFolderRefused();
    void killedHalfWay();

private:
    QStringList archiveArgs() const { return {QStringLiteral("--archive"), m_dir.filePath(QStringLiteral("surveys.sqlite"))}; }
    CliResult cli(const QStringList &args) { return runCli(archiveArgs() + args, {}, m_dir.path()); }
    QTemporaryDir m_dir;
};

void CliPublishTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Archive a;
    ARCHIVE_VERIFY(a.open(m_dir.filePath(QStringLiteral("surveys.sqlite"))));
    // Four tubes with two dated surveys each, eight surveys with seeds 1 to 8; only I-07 gets the
    // alarm setting.
    int seed = 1;
    for (const QByteArray tube : {"I-07", "I-08", "I-09", "I-10"})
        for (const QByteArray date : {"100524", "200524"})
            QVERIFY(SurveyStore(a).store(makeSurvey({.tube = tube, .date = date, .seed = seed++})));
    QVERIFY(TubeSettingsStore(a).setTubeSettings({QStringLiteral("ACME SP "), QStringLiteral("NORTHDAM"), QStringLiteral("I-07")},
                              {{QStringLiteral("alarm"), QStringLiteral("1")}}));
}

void CliPublishTest::publishedAndReplaced()
{
    const QString site = m_dir.filePath(QStringLiteral("www/site"));
    CliResult r = cli({QStringLiteral("publish"), site});
    CHECK_RUN(r, 0); // an alarm does not change publish's status
    QCOMPARE(r.out, QStringLiteral("published 4 tubes into %1\n%1/index.html\n").arg(site).toUtf8());
    QCOMPARE(QDir(site).entryList(QDir::Files).size(), 6); // index, style, four tubes
    QVERIFY(fileBytes(site + QStringLiteral("/index.html")).contains("surveys.sqlite"));

    // Publishing only I-08 into the existing site replaces it rather than adding to it.
    r = cli({QStringLiteral("publish"), site, QStringLiteral("I-08")});
    CHECK_RUN(r, 0);
    QCOMPARE(r.out, QStringLiteral("published 1 tube into %1\n%1/index.html\n").arg(site).toUtf8());
    QVERIFY(fileBytes(site + QStringLiteral("/index.html")).contains("1 tube: 0 in alarm, 0 in alert, 0 overdue."));
    // Index, style and the one tube's page.
    QCOMPARE(QDir(site).entryList(QDir::Files).size(), 3);
    // Apart from the lock beside it, nothing but the site is left in www, so the replacement
    // leaves no working folders behind.
    QStringList beside = QDir(m_dir.filePath(QStringLiteral("www"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    beside.removeAll(QStringLiteral(".site.publish-lock"));
    QCOMPARE(beside, QStringList{QStringLiteral("site")});
}

void CliPublishTest::foreignFolderRefused()
{
    const QString dir = m_dir.filePath(QStringLiteral("home"));
    // A folder holding someone's work, never made by publish.
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/Documents")));
    QFile f(dir + QStringLiteral("/Documents/thesis.odt"));
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("years of work") > 0);
    f.close();
    // The snapshot covers the whole test folder, archive included, so the refusal is shown to
    // change nothing anywhere.
    const auto before = contents(m_dir.path());
    const CliResult r = cli({QStringLiteral("publish"), dir});
    CHECK_RUN(r, 2);
    QCOMPARE(r.err, QStringLiteral("Attention: %1 is not empty and holds no earlier publish: it is left as it is\n")
                        .arg(dir)
                        .toUtf8());
    QVERIFY(r.out.isEmpty());
    QCOMPARE(contents(m_dir.path()), before);
}

void CliPublishTest::killedHalfWay()
{
    const QString site = m_dir.filePath(QStringLiteral("killed/site"));
    // A one-tube site is published first; it is the previous site that must survive the killed
    // publish of all four tubes.
    CHECK_RUN(cli({QStringLiteral("publish"), site, QStringLiteral("I-07")}), 0);
    const auto before = contents(site);

    QProcess p;
    p.setProgram(QStringLiteral(MARVOLEX_CLI_PATH));
    p.setArguments(archiveArgs() + QStringList{QStringLiteral("publish"), site});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With this variable the program writes "publish: stopped after 2 pages" to standard error
    // once two pages are written, which gives the test a point inside the publish at which to kill
    // it.
    env.insert(QStringLiteral("MARVOLEX_TEST_PUBLISH_STOP_AFTER"), QStringLiteral("2"));
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p.start();
    QVERIFY(p.waitForStarted(10000));
    p.setReadChannel(QProcess::StandardError);
    QByteArray err;
    // It stops itself once two pages are written: then it is killed.
    while (!err.contains("publish: stopped after 2 pages\n") && p.state() == QProcess::Running
           && p.waitForReadyRead(60000))
        err += p.readAll();
    // The loop also ends when the process exits or 60 s pass with no output; this check tells
    // those cases apart from the message arriving.
    QVERIFY2(err.contains("publish: stopped after 2 pages\n"), err.constData());
    ::kill(pid_t(p.processId()), SIGKILL);
    QVERIFY(p.waitForFinished(10000));

    QCOMPARE(contents(site), before);
    const QStringList left = QDir(m_dir.filePath(QStringLiteral("killed")))
                                 .entryList({QStringLiteral(".site.publish-??????")}, QDir::Dirs | QDir::Hidden);
    QCOMPARE(left.size(), 1); // the half-written one, beside the site

    // The next full publish succeeds and removes that leftover folder; six files are the index,
    // the style and four tube pages.
    CHECK_RUN(cli({QStringLiteral("publish"), site}), 0);
    QCOMPARE(QDir(site).entryList(QDir::Files).size(), 6);
    QVERIFY(QDir(m_dir.filePath(QStringLiteral("killed")))
                .entryList({QStringLiteral(".site.publish-??????")}, QDir::Dirs | QDir::Hidden)
                .isEmpty());
}

QTEST_GUILESS_MAIN(CliPublishTest)
#include "tst_cli_publish.moc"
