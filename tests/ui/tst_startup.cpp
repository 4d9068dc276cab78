// The program's start: --help and --version answered without a display; the
// archive given with --archive for the windows that show what it holds (a
// file, or the team archive at a postgresql:// address on a throw-away
// server); a password in an address refused, shown as "bob:***@" only, on
// standard error and in the box.

#include "archiveresults.h"
#include "pgcluster.h"

#include "../archive/surveymaker.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "ui/startup.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textWithoutADisplay_data();
    void textWithoutADisplay();
    void givenArchive();
    void passwordNeverShown();
    void manualPages_data();
    void manualPages();

private:
    // One folder for all slots. It holds the file archive and the socket folder named in the
    // password address, and it serves as the home and runtime folder of launched programs.
    QTemporaryDir m_dir;
};

void StartupTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void StartupTest::textWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << "--archive <FILE|URI>";
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << "--tube <ID>";
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << "marvoLEX Manager 1.";
    // Puts --help after another option, so it must be recognised anywhere on the command line, not
    // only first.
    QTest::newRow("after other options") << QStringList{QStringLiteral("--no-splash"), QStringLiteral("--help")}
                                         << "--show <FILE>";
}

void StartupTest::textWithoutADisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no display variable and no platform override, a zero exit with the expected text shows
    // the answer comes before any window system is needed.
    for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(v));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MARVOLEX_MANAGER_PATH), args);
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    // Standard error goes into the failure message, so a failed start shows why.
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
             qPrintable(QStringLiteral("exit %1: %2").arg(p.exitCode()).arg(QString::fromLocal8Bit(p.readAllStandardError()))));
    QVERIFY2(out.contains(says), qPrintable(out));
}

// A missing file is reported by name and is not created by the attempt. Once a survey is stored
// there, the same call opens it and counts one. The same call then opens a database on a
// throw-away server by its address and reads back a survey stored through another connection.
// refusedArchive accepts both the address and the file.
void StartupTest::givenArchive()
{
    // A file: opened when it is there, named when it is not.
    const QString file = m_dir.filePath(QStringLiteral("surveys.sqlite"));
    {
        Archive store;
        QString error;
        QVERIFY(!openGivenArchive(store, file, &error));
        QCOMPARE(error, QStringLiteral("there is no archive %1").arg(file));
        QVERIFY(!QFile::exists(file));
    }
    {
        Archive made;
        QVERIFY(made.open(file));
        QVERIFY(SurveyStore(made).store(makeSurvey()));
    }
    {
        Archive store;
        QString error;
        QVERIFY2(openGivenArchive(store, file, &error), qPrintable(error));
        // value_or(-1) makes a failed count fail the comparison instead of passing unnoticed.
        QCOMPARE(SurveyStore(store).count().value_or(-1), 1);
    }

    // The team archive at a server's address, as --tube and --show take it.
    PgCluster server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    const QString uri = server.createDatabase(QStringLiteral("office"));
    QVERIFY2(!uri.isEmpty(), qPrintable(server.error()));
    qint64 id = 0;
    {
        Archive a;
        ARCHIVE_VERIFY(a.open(uri));
        const auto stored = SurveyStore(a).store(makeSurvey({.tube = "T 12"}));
        QVERIFY(stored);
        id = stored->id;
    }
    Archive store;
    QString error;
    QVERIFY2(openGivenArchive(store, uri, &error), qPrintable(error));
    const auto entry = SurveyStore(store).entry(id);
    ARCHIVE_VERIFY(entry);
    QCOMPARE(entry->tube, QStringLiteral("T 12"));
    QVERIFY(refusedArchive(uri).isEmpty());
    QVERIFY(refusedArchive(file).isEmpty());
}

void StartupTest::passwordNeverShown()
{
    // The host parameter names a local socket folder, and the address carries a password.
    // refusedArchive masks the password, and openGivenArchive reports exactly the same text.
    const QString address = QStringLiteral("postgresql://bob:secret@/marvolex?host=%1").arg(m_dir.path());
    const QString refused = refusedArchive(address);
    QVERIFY2(refused.contains(QStringLiteral("postgresql://bob:***@/marvolex")), qPrintable(refused));
    QVERIFY2(refused.contains(QStringLiteral("carries a password")), qPrintable(refused));
    QVERIFY(!refused.contains(QStringLiteral("secret")));
    Archive store;
    QString error;
    QVERIFY(!openGivenArchive(store, address, &error));
    QCOMPARE(error, refused);

    // The program itself, for each window: the refusal on standard error
    // before the box comes up (the box is then left to the process's end).
    for (const QStringList &window : {QStringList{QStringLiteral("--tube"), QStringLiteral("12")},
                                      QStringList{QStringLiteral("--no-splash")}}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        p.setProcessEnvironment(env);
        p.setReadChannel(QProcess::StandardError); // what waitForReadyRead() waits for
        p.start(QStringLiteral(MARVOLEX_MANAGER_PATH), QStringList{QStringLiteral("--archive"), address} + window);
        QByteArray err;
        // True only once a line with the program's prefix has been read up to its newline, so a
        // message split across reads is never judged half-written.
        auto said = [&err] {
            const qsizetype at = err.indexOf("marvolex-manager: ");
            return at >= 0 && err.indexOf('\n', at) > at;
        };
        // Ends at the first complete line, when the program exits, or when a 60-second wait brings
        // nothing. The read after the loop collects anything already buffered.
        while (!said() && p.state() != QProcess::NotRunning && p.waitForReadyRead(60000))
            err += p.readAllStandardError();
        err += p.readAllStandardError();
        p.kill();
        p.waitForFinished(30000);
        const QString text = QString::fromLocal8Bit(err);
        QVERIFY2(text.contains(QStringLiteral("marvolex-manager: postgresql://bob:***@/marvolex")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("carries a password")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("secret")), qPrintable(text));
    }
}

void StartupTest::manualPages_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("says");
    QTest::newRow("marvolex-manager") << "marvolex-manager"
                                      << QStringList{"--archive FILE|URI", "--tube ID", "--help", "\"Tube\" window",
                                                     "team archive", "Team archive...", "Sync with team archive",
                                                     "bob:***@", "~/.pgpass"};
    // Each row lists phrases as they read after rendering and the normalisation below.
    QTest::newRow("marvolex-cli") << "marvolex-cli" << QStringList{"--archive FILE|URI", "sync URI", "postgresql://"};
}

void StartupTest::manualPages()
{
    QFETCH(QString, page);
    QFETCH(QStringList, says);
    // As man shows it.
    QProcess groff;
    // -P-cbou turns off escape sequences, overstriking and underlining, so the output is plain
    // text to search.
    groff.start(QStringLiteral("groff"), {QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-P-cbou"),
                                          QStringLiteral(MARVOLEX_SOURCE_DIR "/data/") + page + QStringLiteral(".1")});
    // waitForStarted() is false when groff cannot be run, so a missing groff skips this test
    // rather than failing it.
    if (!groff.waitForStarted())
        QSKIP("groff is not installed");
    QVERIFY(groff.waitForFinished(60000));
    QString text = QString::fromUtf8(groff.readAllStandardOutput());
    // The page's hyphens and quotes as plain characters.
    text.replace(QChar(0x2010), u'-').replace(QChar(0x2212), u'-').replace(QChar(0x2018), u'\'')
        .replace(QChar(0x2019), u'\'').replace(QChar(0x201C), u'"').replace(QChar(0x201D), u'"');
    // Collapses line breaks and justification spaces, so phrases wrapped across lines still match.
    text = text.simplified();
    for (const QString &s : says)
        QVERIFY2(text.contains(s), qPrintable(s));
}

// A QCoreApplication is enough here, since this test creates no widgets itself.
QTEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"
