// A full disk: the archive says so, and keeps nothing half-written. The
// disk is a small tmpfs mounted in a mount namespace of this test's own
// (root only; skipped where the system does not allow it).

#include "archiveresults.h"
#include "surveymaker.h"

#include "archive/archive.h"
#include "archive/surveystore.h"

#include <QDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace {
QString smallDisk;      // the tmpfs, when it could be mounted
QString whyNoSmallDisk; // otherwise why not
} // namespace

class ArchiveDiskFullTest : public QObject
{
    Q_OBJECT

private slots:
    void fullDiskIsNamed();
};

void ArchiveDiskFullTest::fullDiskIsNamed()
{
    if (smallDisk.isEmpty())
        QSKIP(qPrintable(whyNoSmallDisk));
    const QString file = QDir(smallDisk).filePath(QStringLiteral("surveys.sqlite"));
    Archive a;
    ARCHIVE_VERIFY(a.open(file));
    int kept = 0;
    QString why; // of the survey refused
    for (int seed = 1; seed < 2000 && why.isEmpty(); ++seed) {
        if (const auto stored = SurveyStore(a).store(makeSurvey({.depth = "1500", .step = "0", .seed = seed})))
            ++kept;
        else
            why = stored.error().sentence;
    }
    QVERIFY(!why.isEmpty());
    qInfo("%d surveys kept, then: %s", kept, qPrintable(why));
    QVERIFY2(why.startsWith(file + u':'), qPrintable(why));
    QVERIFY2(why.contains(QStringLiteral("the disk is full")), qPrintable(why));
    QVERIFY2(!why.contains(QStringLiteral("I/O error")), qPrintable(why));
    // What was kept before is all there, and nothing of the refused one.
    QCOMPARE(SurveyStore(a).count().value_or(-1), kept);
    const auto entries = SurveyStore(a).list();
    ARCHIVE_VERIFY(entries);
    QCOMPARE(entries->size(), kept);
    for (const ArchiveEntry &e : *entries)
        QCOMPARE(e.linesRead, 240);
}

int main(int argc, char **argv)
{
#ifdef Q_OS_LINUX
    // Before any thread exists: a mount namespace of our own, so that the
    // tmpfs goes with this process whatever happens.
    const QByteArray dir = QByteArray("/tmp/marvolex-diskfull-") + QByteArray::number(getpid());
    if (geteuid() != 0)
        whyNoSmallDisk = QStringLiteral("needs root to mount a small disk");
    else if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        whyNoSmallDisk = QStringLiteral("no mount namespace here");
    else if (!QDir().mkpath(QString::fromLocal8Bit(dir))
             || mount("tmpfs", dir.constData(), "tmpfs", 0, "size=512k") != 0)
        whyNoSmallDisk = QStringLiteral("tmpfs cannot be mounted here");
    else
        smallDisk = QString::fromLocal8Bit(dir);
#else
    whyNoSmallDisk = QStringLiteral("Linux only");
#endif
    QCoreApplication app(argc, argv);
    ArchiveDiskFullTest test;
    const int status = QTest::qExec(&test, argc, argv);
#ifdef Q_OS_LINUX
    if (!smallDisk.isEmpty()) {
        umount(dir.constData());
        QDir().rmdir(smallDisk);
    }
#endif
    return status;
}

#include "tst_archive_diskfull.moc"
