// A damaged, foreign, newer, locked, read-only or full archive: a message
// naming the file, the file left as it was, nothing half-written.

#include "archiveresults.h"
#include "surveymaker.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/syncmarks.h"
#include "archive/tubesettingsstore.h"
#include "archive/tubestore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>

#include <unistd.h>

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened; the tests take a copy
// before opening and compare it after, so any byte changed in a refused or read-only archive fails
// them.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A plain SQLite connection of "another program".
struct OtherProgram
{
    // Opens its own QSQLITE connection under its own name, apart from the archive's. A busy
    // timeout of 0 makes a lock conflict fail at once instead of waiting.
    explicit OtherProgram(const QString &path, const QString &name = QStringLiteral("other"))
        : name(name)
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(path);
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        d.open();
    }
    // The inner scope drops the QSqlDatabase handle before removeDatabase, because Qt warns when a
    // connection is removed while a handle to it is still alive.
    ~OtherProgram()
    {
        {
            QSqlDatabase d = QSqlDatabase::database(name, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // Runs one statement on this connection and says whether it succeeded; the query is destroyed
    // on return, so no statement stays open to hold a lock.
    bool exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        return q.exec(sql);
    }
    // The connection's name in Qt's registry; refusedSettingIsSaid also uses it to reach the
    // connection directly.
    QString name;
};

// Every operation of the archive's stores, each as the sentence of its
// failure (empty when it had its value).
struct Operation
{
    // Becomes the data row's name in closedArchiveSaysSo_data.
    const char *name;
    // Returns whyNot of the store call's result: empty on success, otherwise the failure's
    // sentence.
    std::function<QString(Archive &)> run;
};

// Built once, on the first call, and kept in a fixed order, so the index stored by
// closedArchiveSaysSo_data picks the same operation in closedArchiveSaysSo. Several operations use
// survey id 1, which archiveWithOneSurvey gives in a fresh archive; closedArchiveSaysSo checks
// this.
const QList<Operation> &everyOperation()
{
    // Static, so the lambdas below can use it without capturing anything; taken from the default
    // survey, which gives the tube that the store operations work on.
    static const TubeKey tube = TubeKey::of(makeSurvey());
    // One setting row, used as a key, a value and a change time by several operations below.
    static const TubeSettingRow row{tube, QStringLiteral("k"), QStringLiteral("25000"),
                                    QStringLiteral("2026-12-01T08:00:00.000Z")};
    static const QList<Operation> operations{
        {"store", [](Archive &a) { return whyNot(SurveyStore(a).store(makeSurvey({.seed = 7}))); }},
        {"load", [](Archive &a) { return whyNot(SurveyStore(a).load(1)); }},
        {"remove", [](Archive &a) { return whyNot(SurveyStore(a).remove(1)); }},
        {"list", [](Archive &a) { return whyNot(SurveyStore(a).list()); }},
        {"entry", [](Archive &a) { return whyNot(SurveyStore(a).entry(1)); }},
        {"count", [](Archive &a) { return whyNot(SurveyStore(a).count()); }},
        {"fingerprints", [](Archive &a) { return whyNot(SurveyStore(a).fingerprints()); }},
        {"record", [](Archive &a) { return whyNot(SurveyStore(a).record(1)); }},
        {"addRecords", [](Archive &a) {
             // The archive's own survey again: skipped, as kept already.
             const auto kept = SurveyStore(a).record(1);
             // While the archive is open, record(1) succeeds and the kept record is passed back.
             // Once it is closed, record fails and an empty record is passed instead, so
             // addRecords itself must report the closed archive.
             return whyNot(SurveyStore(a).addRecords({kept ? *kept : SurveyRecord{}}));
         }},
        {"downloadMarks", [](Archive &a) { return whyNot(SurveyStore(a).downloadMarks()); }},
        {"downloadsOf", [](Archive &a) { return whyNot(SurveyStore(a).downloadsOf(1)); }},
        {"addDownloads", [](Archive &a) {
             // One download row for survey 1, with no value in its second field.
             return whyNot(SurveyStore(a).addDownloads(
                 1, {DownloadRow{row.changedUtc, std::nullopt, QStringLiteral("/dev/ttyS0"), QStringLiteral("T12.txt")}}));
         }},
        {"setBaseline", [](Archive &a) { return whyNot(TubeSettingsStore(a).setBaseline(1)); }},
        {"baselineFor", [](Archive &a) { return whyNot(TubeSettingsStore(a).baselineFor(tube)); }},
        {"setProbeConstant", [](Archive &a) { return whyNot(TubeSettingsStore(a).setProbeConstant(tube, 25000)); }},
        {"probeConstant", [](Archive &a) { return whyNot(TubeSettingsStore(a).probeConstant(tube)); }},
        {"tubeSettings", [](Archive &a) { return whyNot(TubeSettingsStore(a).tubeSettings(tube)); }},
        {"setTubeSettings",
         [](Archive &a) { return whyNot(TubeSettingsStore(a).setTubeSettings(tube, {{row.key, row.value.toString()}})); }},
        {"baselineWrite", [](Archive &a) {
             // The write operations report the tube they touched through this pointer.
             TubeKey of;
             return whyNot(TubeSettingsStore(a).baselineWrite(1, &of));
         }},
        {"exclusionWrite", [](Archive &a) {
             TubeKey of;
             return whyNot(TubeSettingsStore(a).exclusionWrite(1, true, &of));
         }},
        {"correctionWrite", [](Archive &a) {
             TubeKey of;
             return whyNot(TubeSettingsStore(a).correctionWrite(1, CorrectionRequest{}, &of));
         }},
        {"allRows", [](Archive &a) { return whyNot(TubeSettingsStore(a).allRows()); }},
        {"keepNewerSettings", [](Archive &a) { return whyNot(TubeSettingsStore(a).keepNewerSettings({row})); }},
        {"setSettingTimes", [](Archive &a) { return whyNot(TubeSettingsStore(a).setSettingTimes({row})); }},
        {"tubeSurveys", [](Archive &a) { return whyNot(TubeStore(a).tubeSurveys(tube)); }},
        {"tubeSurveyRows", [](Archive &a) { return whyNot(TubeStore(a).tubeSurveyRows(tube)); }},
        {"addTubeLines", [](Archive &a) {
             // The default survey passed as survey 1 with an empty third member.
             QList<TubeSurvey> surveys{TubeSurvey{1, makeSurvey(), {}}};
             return whyNot(TubeStore(a).addTubeLines(tube, surveys));
         }},
        {"tubeHistory", [](Archive &a) { return whyNot(TubeStore(a).tubeHistory(tube)); }},
        {"tubeNewestHistory", [](Archive &a) { return whyNot(TubeStore(a).tubeNewestHistory(tube)); }},
        {"unsent", [](Archive &a) { return whyNot(SyncMarks(a).unsent(QStringLiteral("postgresql://team@host/db"))); }},
        {"markSent",
         [](Archive &a) { return whyNot(SyncMarks(a).markSent(QStringLiteral("postgresql://team@host/db"), 1)); }},
        {"opened", [](Archive &a) { return whyNot(a.opened()); }},
    };
    return operations;
}

} // namespace

// Each test function works in a fresh temporary folder, made by init and removed when the next one
// replaces it.
class ArchiveFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so no archive carries over from one to
    // the next.
    void init();
    void fileIsRefusedAndLeftAlone_data();
    void fileIsRefusedAndLeftAlone();
    void lockedArchiveKeepsNothingHalfWritten();
    void exclusiveLockAtOpen();
    void fullDiskRollsTheSurveyBack();
    void readOnlyFileIsReadNotChanged();
    void folderInsteadOfFile();
    void readerAndWriterSideBySide();
    void archiveLeftAloneGetsNothingBeside_data();
    void archiveLeftAloneGetsNothingBeside();
    void readOnlyFolderIsRead_data();
    void readOnlyFolderIsRead();
    void closingUnderAQueryIsQuiet();
    void refusedSettingIsSaid_data();
    void refusedSettingIsSaid();
    void unreadableSyncMarkIsAnError();
    void closedArchiveSaysSo_data();
    void closedArchiveSaysSo();

private:
    // The archive's file in the temporary folder; nothing creates it until something opens it.
    QString path() const { return m_dir->filePath(QStringLiteral("surveys.sqlite")); }
    // An archive with one survey; its id.
    qint64 archiveWithOneSurvey();
    std::unique_ptr<QTemporaryDir> m_dir;
};

void ArchiveFaultsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Returns 0 when the open or the store fails, so callers can QVERIFY the id. The Archive closes on
// return, leaving the file free for other connections. This survey is the one whose 240 reading
// lines fullDiskRollsTheSurveyBack expects to find afterwards.
qint64 ArchiveFaultsTest::archiveWithOneSurvey()
{
    Archive a;
    if (!a.open(path()))
        return 0;
    const auto stored = SurveyStore(a).store(makeSurvey({.depth = "1500", .step = "0"}));
    return stored ? stored->id : 0;
}

// The reason is a substring the failure must contain. The garbage row's empty reason checks only
// the file-name prefix, since every string contains an empty one.
void ArchiveFaultsTest::fileIsRefusedAndLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("text file") << "text" << "not a survey archive";
    QTest::newRow("another program's database") << "foreign" << "not a survey archive";
    QTest::newRow("newer version") << "newer" << "newer version";
    QTest::newRow("truncated") << "truncated" << "damaged";
    QTest::newRow("garbage after the SQLite header") << "garbage" << "";
}

// Builds a bad file of the row's kind: plain text, an SQLite database without the archive's
// tables, a real archive with user_version set to 7, one cut in half, or one overwritten after its
// header. It then opens the file and expects a refusal that names the file and leaves it byte for
// byte as it was.
void ArchiveFaultsTest::fileIsRefusedAndLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    if (kind == u"text") {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("client;site;tube\nACME;NORTHDAM;I-07\n");
    } else if (kind == u"foreign") {
        OtherProgram other(path());
        QVERIFY(other.exec(QStringLiteral("CREATE TABLE T_Velmoro (x INTEGER)")));
    } else if (kind == u"newer") {
        QVERIFY(archiveWithOneSurvey());
        OtherProgram other(path());
        QVERIFY(other.exec(QStringLiteral("PRAGMA user_version = 7")));
    } else {
        QVERIFY(archiveWithOneSurvey());
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (kind == u"truncated") {
            // Half of the file is cut off, so pages the header still counts are missing.
            QVERIFY(f.resize(f.size() / 2));
        } else {
            // The first 100 bytes, which are SQLite's database header, are kept, so the file still
            // looks like SQLite; every byte after them becomes 0xA5.
            f.seek(100);
            f.write(QByteArray(int(f.size()) - 100, '\xA5'));
        }
    }
    // Taken after the damage and before the open, so the open itself must change nothing.
    const QByteArray before = bytesOf(path());
    Archive a;
    // Bounds how long the open waits if it finds the file locked.
    a.setBusyTimeout(100);
    const auto opened = a.open(path());
    QVERIFY(!opened);
    const QString why = opened.error().sentence;
    QVERIFY2(why.startsWith(path() + u':'), qPrintable(why));
    QVERIFY2(why.contains(reason), qPrintable(why));
    // After a refused open the archive stays closed, and a store on it must fail rather than write
    // anywhere.
    QVERIFY(!a.isOpen());
    QVERIFY(!SurveyStore(a).store(makeSurvey()));
    QCOMPARE(bytesOf(path()), before);
}

// BEGIN IMMEDIATE together with a no-op UPDATE makes the other connection hold a write lock. With
// a 200 ms busy timeout the archive's writes give up and say the file is in use.
void ArchiveFaultsTest::lockedArchiveKeepsNothingHalfWritten()
{
    const qint64 id = archiveWithOneSurvey();
    QVERIFY(id);
    Archive a;
    a.setBusyTimeout(200);
    ARCHIVE_VERIFY(a.open(path()));
    {
        OtherProgram other(path());
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(other.exec(QStringLiteral("UPDATE surveys SET client = client")));
        QElapsedTimer t;
        t.start();
        const auto stored = SurveyStore(a).store(makeSurvey({.seed = 9}));
        QVERIFY(!stored);
        const QString why = stored.error().sentence;
        QVERIFY2(why.startsWith(path() + u':'), qPrintable(why));
        QVERIFY2(why.contains(QStringLiteral("in use by another program")), qPrintable(why));
        // Removing a survey and setting a baseline are refused too, not just storing.
        QVERIFY(!SurveyStore(a).remove(id));
        QVERIFY(!TubeSettingsStore(a).setBaseline(id));
        // Reading goes on while another program writes.
        QCOMPARE(SurveyStore(a).count().value_or(-1), 1);
        QVERIFY(SurveyStore(a).load(id));
        // Once the lock is released the count is still 1, so the refused store left nothing. The
        // same seed 9 is then stored and the count becomes 2.
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    }
    QCOMPARE(SurveyStore(a).count().value_or(-1), 1);
    ARCHIVE_VERIFY(SurveyStore(a).store(makeSurvey({.seed = 9})));
    QCOMPARE(SurveyStore(a).count().value_or(-1), 2);
}

// Exclusive locking mode keeps the lock after the UPDATE, which can stop even reading. Either the
// open or the first store has to fail, and both ways must name the file and say it is in use.
void ArchiveFaultsTest::exclusiveLockAtOpen()
{
    QVERIFY(archiveWithOneSurvey());
    OtherProgram other(path());
    QVERIFY(other.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
    QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    QVERIFY(other.exec(QStringLiteral("UPDATE surveys SET client = client")));
    Archive a;
    a.setBusyTimeout(200);
    const auto opened = a.open(path());
    // Either it cannot even be looked at, or nothing can be written.
    QString why = whyNot(opened);
    if (opened) {
        const auto stored = SurveyStore(a).store(makeSurvey({.seed = 5}));
        QVERIFY(!stored);
        why = stored.error().sentence;
    }
    QVERIFY2(why.startsWith(path() + u':'), qPrintable(why));
    QVERIFY2(why.contains(QStringLiteral("in use by another program")), qPrintable(why));
}

// Caps the file at one page more than it holds now, so storing a 1500-depth survey runs out of
// room partway through. That store must roll back whole: one survey and its 240 lines remain, and
// the file passes SQLite's integrity check.
void ArchiveFaultsTest::fullDiskRollsTheSurveyBack()
{
    const qint64 id = archiveWithOneSurvey();
    QVERIFY(id);
    Archive a;
    ARCHIVE_VERIFY(a.open(path()));
    QSqlQuery q(QSqlDatabase::database(a.connectionName()));
    QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
    const int pages = q.value(0).toInt();
    // Room for the survey's first page, not for all of it.
    QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 1)) && q.next());
    QCOMPARE(q.value(0).toInt(), pages + 1);
    q.finish();
    const auto stored = SurveyStore(a).store(makeSurvey({.depth = "1500", .step = "0", .seed = 4}));
    QVERIFY(!stored);
    const QString why = stored.error().sentence;
    QVERIFY2(why.startsWith(path() + u':'), qPrintable(why));
    QVERIFY2(why.contains(QStringLiteral("disk is full")), qPrintable(why));
    QCOMPARE(SurveyStore(a).count().value_or(-1), 1);
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM reading_lines")) && q.next());
    QCOMPARE(q.value(0).toInt(), 240);
    QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
    QVERIFY(SurveyStore(a).load(id));
}

void ArchiveFaultsTest::readOnlyFileIsReadNotChanged()
{
    // Root ignores permission bits, so the file would not be read-only for the test.
    if (geteuid() == 0)
        QSKIP("root writes read-only files");
    const qint64 id = archiveWithOneSurvey();
    QVERIFY(id);
    // Owner and user may only read; the archive has to notice this, open read-only, serve reads
    // and refuse writes.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadUser);
    const QByteArray before = bytesOf(path());
    Archive a;
    ARCHIVE_VERIFY(a.open(path()));
    QVERIFY(a.readOnly());
    QCOMPARE(SurveyStore(a).count().value_or(-1), 1);
    QVERIFY(SurveyStore(a).load(id));
    const auto stored = SurveyStore(a).store(makeSurvey({.seed = 3}));
    QVERIFY(!stored);
    const QString why = stored.error().sentence;
    QVERIFY2(why.startsWith(path() + u':'), qPrintable(why));
    QVERIFY2(why.contains(QStringLiteral("read-only")), qPrintable(why));
    QVERIFY(!SurveyStore(a).remove(id));
    a.close();
    QCOMPARE(bytesOf(path()), before);
}

void ArchiveFaultsTest::folderInsteadOfFile()
{
    // mkpath makes a folder where the archive file should be; the open must refuse it and name the
    // path.
    QVERIFY(QDir().mkpath(path()));
    Archive a;
    const auto opened = a.open(path());
    QVERIFY(!opened);
    QVERIFY2(opened.error().sentence.startsWith(path() + u':'), qPrintable(opened.error().sentence));
}

// A writer keeping surveys in a loop beside a reader listing in a loop,
// each opening the archive afresh every round as the window and the command
// line do: the reader never hears "damaged", no survey is refused.
void ArchiveFaultsTest::readerAndWriterSideBySide()
{
    QVERIFY(archiveWithOneSurvey());
    // Shared by both threads and the main thread. The error lists are each written only by their
    // own thread and read only after wait() returns.
    std::atomic<bool> stop{false};
    std::atomic<int> stored{0};
    std::atomic<int> reads{0};
    QStringList writerErrors, readerErrors;
    // Each round opens a new Archive and stores a survey with a new seed, so that no store can be
    // taken as a copy already kept. The first failure ends the thread.
    QThread *writer = QThread::create([&] {
        for (int seed = 100; !stop; ++seed) {
            Archive a;
            if (const auto opened = a.open(path()); !opened) {
                writerErrors << opened.error().sentence;
                return;
            }
            if (const auto kept = SurveyStore(a).store(makeSurvey({.depth = "1500", .step = "0", .seed = seed})); !kept) {
                writerErrors << kept.error().sentence;
                return;
            }
            ++stored;
        }
    });
    // Each round opens a new Archive and lists the surveys. An empty list also counts as a
    // failure, since the archive always holds at least the first survey.
    QThread *reader = QThread::create([&] {
        while (!stop) {
            Archive a;
            if (const auto opened = a.open(path()); !opened) {
                readerErrors << opened.error().sentence;
                return;
            }
            const auto listed = SurveyStore(a).list();
            if (!listed || listed->isEmpty()) {
                readerErrors << whyNot(listed);
                return;
            }
            ++reads;
        }
    });
    writer->start();
    reader->start();
    // Bounded in time: long enough for many checkpoints of the growing file.
    QElapsedTimer t;
    t.start();
    // Waits until both threads have done 150 rounds, 8 seconds have passed, or a thread has
    // stopped because of an error. The error lists below report which error it was.
    QTRY_VERIFY_WITH_TIMEOUT((stored >= 150 && reads >= 150) || t.elapsed() > 8000 || writer->isFinished()
                                 || reader->isFinished(),
                             20000);
    // Each thread finishes its current round and leaves its loop.
    stop = true;
    QVERIFY(writer->wait(30000));
    QVERIFY(reader->wait(30000));
    delete writer;
    delete reader;
    QVERIFY2(writerErrors.isEmpty(), qPrintable(writerErrors.join(u'\n')));
    QVERIFY2(readerErrors.isEmpty(), qPrintable(readerErrors.join(u'\n')));
    QVERIFY(reads > 0);
    qInfo("%d surveys kept, %d lists read side by side", int(stored), int(reads));
    Archive a;
    ARCHIVE_VERIFY(a.open(path()));
    // The first survey plus every store the writer counted: each one kept a new survey.
    QCOMPARE(SurveyStore(a).count().value_or(-1), 1 + stored);
}

void ArchiveFaultsTest::archiveLeftAloneGetsNothingBeside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("newer version") << "newer";
    QTest::newRow("another program's database in WAL mode") << "foreign";
}

// A file that is not opened as an archive is not touched at all: no "-wal"
// or "-shm" appears beside it.
void ArchiveFaultsTest::archiveLeftAloneGetsNothingBeside()
{
    QFETCH(QString, kind);
    {
        OtherProgram other(path());
        QVERIFY(other.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
        QVERIFY(other.exec(QStringLiteral("CREATE TABLE T_Velmoro (x INTEGER)")));
        if (kind == u"newer")
            QVERIFY(other.exec(QStringLiteral("PRAGMA application_id = %1").arg(0x4D4C5853)));
        QVERIFY(other.exec(QStringLiteral("PRAGMA user_version = %1").arg(kind == u"newer" ? 9 : 0)));
    }
    QVERIFY(!QFileInfo::exists(path() + QStringLiteral("-wal")));
    const QByteArray before = bytesOf(path());
    Archive a;
    const auto opened = a.open(path());
    QVERIFY(!opened);
    QVERIFY2(opened.error().sentence.contains(kind == u"newer" ? QStringLiteral("newer version")
                                                               : QStringLiteral("not a survey archive")),
             qPrintable(opened.error().sentence));
    a.close();
    QVERIFY(!QFileInfo::exists(path() + QStringLiteral("-wal")));
    QVERIFY(!QFileInfo::exists(path() + QStringLiteral("-shm")));
    QCOMPARE(bytesOf(path()), before);
}

void ArchiveFaultsTest::readOnlyFolderIsRead_data()
{
    QTest::addColumn<bool>("earlierVersion");
    QTest::newRow("this version") << false;
    QTest::newRow("an earlier version") << true;
}

// With the earlierVersion row the file looks like version 1 without tube_settings, so opening it
// would normally bring it up to date. In a folder that cannot be written, the open must still read
// it without changing the file or creating "-wal" or "-shm".
void ArchiveFaultsTest::readOnlyFolderIsRead()
{
    QFETCH(bool, earlierVersion);
    if (geteuid() == 0)
        QSKIP("root writes into read-only folders");
    const qint64 id = archiveWithOneSurvey();
    QVERIFY(id);
    if (earlierVersion) {
        OtherProgram other(path());
        QVERIFY(other.exec(QStringLiteral("DROP TABLE tube_settings")));
        QVERIFY(other.exec(QStringLiteral("PRAGMA user_version = 1")));
    }
    QVERIFY(!QFileInfo::exists(path() + QStringLiteral("-wal")));
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadUser);
    const QFile::Permissions folder = QFile::permissions(m_dir->path());
    // Read and execute only: files can be opened, none can be created beside them.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);
    // Gives the folder its permissions back on every exit, so that QTemporaryDir can delete it.
    auto restore = qScopeGuard([&] { QFile::setPermissions(m_dir->path(), folder); });
    const QByteArray before = bytesOf(path());
    Archive a;
    ARCHIVE_VERIFY(a.open(path()));
    QVERIFY(a.readOnly());
    QCOMPARE(SurveyStore(a).count().value_or(-1), 1);
    QVERIFY(SurveyStore(a).load(id));
    const auto stored = SurveyStore(a).store(makeSurvey({.seed = 3}));
    QVERIFY(!stored);
    QVERIFY2(stored.error().sentence.contains(QStringLiteral("read-only")), qPrintable(stored.error().sentence));
    a.close();
    QCOMPARE(bytesOf(path()), before);
    QVERIFY(!QFileInfo::exists(path() + QStringLiteral("-wal")));
    QVERIFY(!QFileInfo::exists(path() + QStringLiteral("-shm")));
}

// A list model may still hold its query when the archive closes: Qt's
// warning about the connection in use does not reach the operator.
void ArchiveFaultsTest::closingUnderAQueryIsQuiet()
{
    // Any warning that mentions removeDatabase now fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("removeDatabase")));
    QVERIFY(archiveWithOneSurvey());
    // Declared outside the block, so the query is still alive and active when the Archive is
    // destroyed.
    QSqlQuery held;
    {
        Archive a;
        ARCHIVE_VERIFY(a.open(path()));
        held = QSqlQuery(QSqlDatabase::database(a.connectionName()));
        QVERIFY(held.exec(QStringLiteral("SELECT id FROM surveys")));
        QVERIFY(held.isActive());
    }
    // Other warnings still come through.
    QTest::ignoreMessage(QtWarningMsg, "still heard");
    qWarning("still heard");
}

void ArchiveFaultsTest::refusedSettingIsSaid_data()
{
    QTest::addColumn<QString>("setting");
    // The value SQLite must report back after the setting is applied.
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("inTransaction");
    QTest::addColumn<QString>("why");
    QTest::newRow("foreign keys") << "foreign_keys=ON" << 1 << false << QString();
    QTest::newRow("synchronous") << "synchronous=FULL" << 2 << false << QString();
    // SQLite ignores foreign_keys inside a transaction, without an error.
    QTest::newRow("foreign keys ignored") << "foreign_keys=ON" << 1 << true
                                          << "SQLite refuses PRAGMA foreign_keys=ON (it keeps 0)";
    // FULL is stored as 2, so expecting 3 makes setPragma see a mismatch and report the value
    // SQLite kept.
    QTest::newRow("kept another value") << "synchronous=FULL" << 3 << false
                                        << "SQLite refuses PRAGMA synchronous=FULL (it keeps 2)";
}

// The archive's deletes rely on the foreign keys and its stores on FULL: a
// setting SQLite does not keep is found when the archive opens.
void ArchiveFaultsTest::refusedSettingIsSaid()
{
    QFETCH(QString, setting);
    QFETCH(int, expected);
    QFETCH(bool, inTransaction);
    QFETCH(QString, why);
    OtherProgram other(path());
    if (inTransaction)
        QVERIFY(other.exec(QStringLiteral("BEGIN")));
    // Run on the other program's connection, so the transaction row can be set up without any
    // archive.
    const ArchiveResult<void> set = setPragma(QSqlDatabase::database(other.name, false), setting, expected);
    QCOMPARE(set.has_value(), why.isEmpty());
    QCOMPARE(set ? QString() : set.error().sentence, why);
    if (inTransaction)
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
}

// The surveys not yet sent: all of them before the first sync, those after
// the mark then; a mark that cannot be read is the archive's error, never
// taken as "no sync yet" (which would count every survey).
void ArchiveFaultsTest::unreadableSyncMarkIsAnError()
{
    // Traces the count: one survey gives 1 unsent; a second gives 2; marking 1 as sent leaves 1,
    // the survey after it. A different server has no mark and still sees 2.
    QVERIFY(archiveWithOneSurvey());
    Archive a;
    ARCHIVE_VERIFY(a.open(path()));
    const QString server = QStringLiteral("postgresql://team@host/archive");
    QCOMPARE(SyncMarks(a).unsent(server).value(), 1);
    QVERIFY(SurveyStore(a).store(makeSurvey({.seed = 2})));
    QCOMPARE(SyncMarks(a).unsent(server).value(), 2);
    QVERIFY(SyncMarks(a).markSent(server, 1));
    QCOMPARE(SyncMarks(a).unsent(server).value(), 1);
    QCOMPARE(SyncMarks(a).unsent(QStringLiteral("postgresql://team@other/archive")).value(), 2);

    QSqlQuery raw(QSqlDatabase::database(a.connectionName()));
    // Renaming the column the mark is read from makes the read fail. That failure must come back
    // as the archive's error, naming the file and the column, not be read as a server that was
    // never synced.
    QVERIFY(raw.exec(QStringLiteral("ALTER TABLE sync_marks RENAME COLUMN sent_up_to TO sent")));
    // Ends the statement before SyncMarks uses the same connection.
    raw.finish();
    const auto unsent = SyncMarks(a).unsent(server);
    QVERIFY(!unsent.has_value());
    QVERIFY2(unsent.error().sentence.startsWith(QDir::toNativeSeparators(path()) + QStringLiteral(": ")),
             qPrintable(unsent.error().sentence));
    QVERIFY2(unsent.error().sentence.contains(QStringLiteral("sent_up_to")), qPrintable(unsent.error().sentence));
    const auto marked = SyncMarks(a).markSent(server, 2);
    QVERIFY(!marked.has_value());
    QVERIFY2(marked.error().sentence.startsWith(QDir::toNativeSeparators(path()) + QStringLiteral(": ")),
             qPrintable(marked.error().sentence));
}

void ArchiveFaultsTest::closedArchiveSaysSo_data()
{
    QTest::addColumn<int>("at");
    // One data row per operation, named after it and carrying its index.
    for (int i = 0; i < everyOperation().size(); ++i)
        QTest::newRow(everyOperation()[i].name) << i;
}

// Every operation of every store returns its failure, naming the file: a
// closed archive is never read as an empty one.
void ArchiveFaultsTest::closedArchiveSaysSo()
{
    QFETCH(int, at);
    // Must be 1, because the operations hard-code survey id 1.
    const qint64 id = archiveWithOneSurvey();
    QCOMPARE(id, 1);
    Archive a;
    ARCHIVE_VERIFY(a.open(path()));
    // Success while open shows that the failure after close() comes from closing and from nothing
    // else.
    QCOMPARE(everyOperation()[at].run(a), QString()); // each has its value while open...
    a.close();
    const QString why = everyOperation()[at].run(a);
    // The exact sentence: the native path, then the fact that the archive is not open.
    QCOMPARE(why, QDir::toNativeSeparators(path()) + QStringLiteral(": the archive is not open"));
}

QTEST_GUILESS_MAIN(ArchiveFaultsTest)
#include "tst_archive_faults.moc"
