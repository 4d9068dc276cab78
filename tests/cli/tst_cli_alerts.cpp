// The state-change command of marvolex-cli (--on-state-change, or the one
// in this computer's settings): run once for a tube whose state changed,
// with the facts only in its environment; a name holding shell syntax runs
// nothing; a command that hangs is given up while the survey is stored;
// a repeated import or sync sends nothing new.

#include "clitest.h"
#include "pgcluster.h"

#include "../archive/surveymaker.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"
#include "archive/exportsurvey.h"

#include <QSettings>
#include <QTemporaryDir>

#include <csignal>

namespace {

const char *const recordVariables =
    "printf '%s|%s|%s|%s|%s|%s|%s\\n' \"$MARVOLEX_CLIENT\" \"$MARVOLEX_SITE\" \"$MARVOLEX_TUBE\" "
    "\"$MARVOLEX_STATE\" \"$MARVOLEX_PREVIOUS_STATE\" \"$MARVOLEX_SURVEY_DATE\" \"$MARVOLEX_TEXT\" >> ";

} // namespace

class CliAlertsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void stateChangeRunsTheCommandOnce();
    void shellSyntaxInNamesRunsNothing();
    void hangingCommandGivenUpSurveyStored();
    void storedCommandAndSecondSyncSendsNothing();

private:
    QString archive() const { return m_dir->filePath(QStringLiteral("surveys.sqlite")); }
    QString log() const { return m_dir->filePath(QStringLiteral("alerts.log")); }
    QString command() const { return QLatin1String(recordVariables) + u'\'' + log() + u'\''; }
    // The tube's first survey in the archive with an alert level of 1
    // reading unit; its second survey's export files in a folder to import.
    QString tubeToImport(const SurveyRecipe &first, const SurveyRecipe &second);
    CliResult cli(const QStringList &args, int timeoutMs = 60000)
    {
        return runCli(QStringList{QStringLiteral("--archive"), archive()} + args, {}, m_dir->path(), timeoutMs);
    }
    QStringList logLines() const
    {
        return QString::fromUtf8(fileBytes(log())).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir m_config;
    std::unique_ptr<QTemporaryDir> m_dir;
    PgCluster m_server;
};

void CliAlertsTest::initTestCase()
{
    // The programs' settings (where the command and the states notified are
    // kept) in a folder of the test's own.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void CliAlertsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QFile::remove(m_config.filePath(QStringLiteral("marvoLEX/marvoLEX Manager.conf")));
}

QString CliAlertsTest::tubeToImport(const SurveyRecipe &first, const SurveyRecipe &second)
{
    Archive a;
    if (!a.open(archive()) || !SurveyStore(a).store(makeSurvey(first)))
        return {};
    TubeSettingsStore(a).setTubeSettings({QString::fromLatin1(first.client), QString::fromLatin1(first.site), QString::fromLatin1(first.tube)},
                      {{QStringLiteral("alert"), QStringLiteral("1")}});
    const QString folder = m_dir->filePath(QStringLiteral("in%1").arg(second.seed));
    QDir().mkpath(folder);
    const auto written = writeExportFiles(makeSurvey(second), folder);
    if (!written) {
        qWarning("%s", qPrintable(written.error().sentence));
        return {};
    }
    return folder;
}

void CliAlertsTest::stateChangeRunsTheCommandOnce()
{
    const QString folder = tubeToImport({.date = "100524", .seed = 1}, {.date = "200524", .time = "091500", .seed = 2});
    QVERIFY(!folder.isEmpty());
    CliResult r = cli({QStringLiteral("--on-state-change"), command(), QStringLiteral("import"), folder});
    CHECK_RUN(r, 0);
    QStringList lines = logLines();
    QCOMPARE(lines.size(), 1);
    const QStringList v = lines.first().split(u'|');
    QCOMPARE(v.mid(0, 6), (QStringList{"ACME SP", "NORTHDAM", "I-07", "alert", "normal", "2024-05-20 09:15"}));
    QVERIFY2(v.value(6).startsWith(QStringLiteral("ALERT: ")) && v.value(6).contains(QStringLiteral("(alert level 1.0 reading units)")),
             qPrintable(lines.first()));
    QVERIFY2(r.err.contains("state of ACME SP, NORTHDAM, tube I-07: alert (was normal); state-change command run\n"),
             r.err.constData());

    // Imported again: the state is the one notified, nothing is sent.
    r = cli({QStringLiteral("--on-state-change"), command(), QStringLiteral("import"), folder});
    CHECK_RUN(r, 0);
    QCOMPARE(logLines().size(), 1);
}

void CliAlertsTest::shellSyntaxInNamesRunsNothing()
{
    // Each name would run "id" into a file, were it pasted into a command.
    const SurveyRecipe first{.client = "$(id>a) ", .site = "`id>b`  ", .tube = ";id>", .date = "100524", .seed = 3};
    SurveyRecipe second = first;
    second.date = "200524";
    second.seed = 4;
    const QString folder = tubeToImport(first, second);
    QVERIFY(!folder.isEmpty());
    const CliResult r = cli({QStringLiteral("--on-state-change"), command(), QStringLiteral("import"), folder});
    CHECK_RUN(r, 0);
    QVERIFY2(logLines().size() == 1, qPrintable(r.describe()));
    QVERIFY2(logLines().first().startsWith(QStringLiteral("$(id>a)|`id>b`|;id>|alert|normal|")), qPrintable(logLines().first()));
    // Nothing but the archive, the log and the folder imported.
    QStringList made = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    made.removeIf([](const QString &name) { return name.startsWith(QStringLiteral("surveys.sqlite")); });
    QCOMPARE(made, (QStringList{QStringLiteral("alerts.log"), QStringLiteral("in4")}));
}

void CliAlertsTest::hangingCommandGivenUpSurveyStored()
{
    const QString folder = tubeToImport({.date = "100524", .seed = 5}, {.date = "200524", .seed = 6});
    QVERIFY(!folder.isEmpty());
    const QString pidFile = m_dir->filePath(QStringLiteral("sleeper"));
    qputenv("MARVOLEX_TEST_ALERT_TIMEOUT_MS", "2000");
    const CliResult r = cli({QStringLiteral("--on-state-change"),
                             QStringLiteral("sleep 3600 & echo $! > '%1'; wait").arg(pidFile), QStringLiteral("import"), folder});
    qunsetenv("MARVOLEX_TEST_ALERT_TIMEOUT_MS");
    CHECK_RUN(r, 0); // the command's fate changes no status
    QVERIFY2(r.err.contains("Attention: the state-change command for ACME SP, NORTHDAM, tube I-07 was given up after 2 s\n"),
             qPrintable(r.describe()));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+ ")).match(QString::fromUtf8(r.out)).hasMatch());
    Archive a;
    QVERIFY(a.open(archive()));
    QCOMPARE(SurveyStore(a).count().value_or(-1), 2);
    // What the command started went with it.
    const QByteArray pid = fileBytes(pidFile).trimmed();
    QVERIFY(!pid.isEmpty());
    const QByteArray stat = fileBytes(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    QVERIFY2(stat.isEmpty() || stat.contains(") Z "), stat.constData());
}

void CliAlertsTest::storedCommandAndSecondSyncSendsNothing()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    const QString uri = m_server.createDatabase(QStringLiteral("alerts"));
    QVERIFY2(!uri.isEmpty(), qPrintable(m_server.error()));
    // The command as the window's "Alerts…" keeps it.
    {
        QSettings s(m_config.filePath(QStringLiteral("marvoLEX/marvoLEX Manager.conf")), QSettings::IniFormat);
        s.setValue(QStringLiteral("alerts/command"), command());
    }
    // Another laptop's second survey of the tube is on the server.
    {
        Archive other;
        QVERIFY(other.open(m_dir->filePath(QStringLiteral("other.sqlite"))));
        QVERIFY(SurveyStore(other).store(makeSurvey({.date = "200524", .seed = 8})));
    }
    CHECK_RUN(runCli({QStringLiteral("--archive"), m_dir->filePath(QStringLiteral("other.sqlite")), QStringLiteral("sync"), uri}), 0);
    QVERIFY(logLines().isEmpty()); // normal there: no level set
    QVERIFY(!tubeToImport({.date = "100524", .seed = 7}, {.seed = 99}).isEmpty());

    CliResult r = cli({QStringLiteral("sync"), uri});
    CHECK_RUN(r, 0);
    QCOMPARE(logLines().size(), 1);
    QVERIFY(logLines().first().startsWith(QStringLiteral("ACME SP|NORTHDAM|I-07|alert|normal|2024-05-20 10:15|")));
    r = cli({QStringLiteral("sync"), uri});
    CHECK_RUN(r, 0);
    QCOMPARE(logLines().size(), 1);
    QVERIFY(r.err.isEmpty());
}

QTEST_GUILESS_MAIN(CliAlertsTest)
#include "tst_cli_alerts.moc"
