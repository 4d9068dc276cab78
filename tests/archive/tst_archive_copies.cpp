// A survey and its own export files are one survey in the archive: kept
// once when both come in, and merged into one when an archive of the
// earlier version holds both.

#include "archiveresults.h"
#include "surveymaker.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"
#include "archive/archiveschema.h"
#include "archive/exportsurvey.h"
#include "archive/importfiles.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The fingerprint archives of version 2 kept: every byte of the unit's
// lines, also those no export file carries.
QByteArray version2Fingerprint(const Survey &s)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(s.surveyHeaderBytes());
    h.addData(s.stem().toUtf8());
    h.addData(QByteArray::number(s.linesExpected) + '/' + QByteArray::number(s.linesNeeded) + '\n');
    for (const SurveyLine &l : s.lines) {
        h.addData(QByteArray::number(l.index) + ':' + QByteArray::number(l.depth, 'f', 1) + ':');
        h.addData(l.missing() ? QByteArrayLiteral("missing") : l.raw.toHex());
        h.addData(QByteArrayView("\n"));
    }
    return h.result();
}

// A two-guide download: words 4 to 7 of each line hold what the unit left
// there (0x8000 and more), which no export file carries.
Survey twoGuides(int seed = 1)
{
    return makeSurvey({.guides = "2", .seed = seed, .missingLines = {5}});
}

std::optional<Survey> importedCopy(const Survey &s, const QString &folder)
{
    const auto written = writeExportFiles(s, folder);
    if (!written) {
        qWarning("%s", qPrintable(written.error().sentence));
        return std::nullopt;
    }
    auto copy = readExportFiles(written->first());
    if (!copy)
        qWarning("%s", qPrintable(copy.error().sentence));
    return copy.optional();
}

QString hex(const QByteArray &b)
{
    return QString::fromLatin1(b.toHex());
}

} // namespace

class ArchiveCopiesTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void downloadAndItsFilesAreOneSurvey_data();
    void downloadAndItsFilesAreOneSurvey();
    void surveysThatDifferStayTwo();
    void version2CopiesMergedOnOpening();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("a.sqlite")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void ArchiveCopiesTest::downloadAndItsFilesAreOneSurvey_data()
{
    QTest::addColumn<QByteArray>("guides");
    QTest::addColumn<bool>("importFirst");
    QTest::newRow("two guides, download first") << QByteArray("2") << false;
    QTest::newRow("two guides, files first") << QByteArray("2") << true;
    QTest::newRow("four guides, download first") << QByteArray("4") << false;
}

void ArchiveCopiesTest::downloadAndItsFilesAreOneSurvey()
{
    QFETCH(QByteArray, guides);
    QFETCH(bool, importFirst);
    const Survey download = makeSurvey({.guides = guides, .missingLines = {5}});
    const auto copy = importedCopy(download, m_dir->path());
    QVERIFY(copy);
    // The files carry everything but what the two-guide download holds in words 4 to 7.
    QCOMPARE(copy->workingFileBytes(), download.workingFileBytes());
    Archive a;
    ARCHIVE_VERIFY(a.open(path()));
    const auto first = SurveyStore(a).store(importFirst ? *copy : download);
    const auto second = SurveyStore(a).store(importFirst ? download : *copy);
    ARCHIVE_VERIFY(first);
    ARCHIVE_VERIFY(second);
    QVERIFY(second->alreadyKept);
    QCOMPARE(second->id, first->id);
    QCOMPARE(SurveyStore(a).count().value_or(-1), 1);
    QCOMPARE(SurveyStore(a).entry(first->id)->downloads, 2);
}

// What the files carry still tells surveys apart: one reading changed is
// another survey.
void ArchiveCopiesTest::surveysThatDifferStayTwo()
{
    Survey other = twoGuides();
    other.lines[3].raw[7] = char(other.lines[3].raw[7] ^ 1); // word 3: value 4 of the working file
    Archive a;
    ARCHIVE_VERIFY(a.open(path()));
    QVERIFY(SurveyStore(a).store(twoGuides()));
    QVERIFY(!SurveyStore(a).store(other)->alreadyKept);
    QCOMPARE(SurveyStore(a).count().value_or(-1), 2);
}

// An archive of version 2 holding a download, the import of its files and
// another survey, with a baseline and
// exclusions naming them by their old fingerprints: opened, it holds the
// download once with every download record, its raw readings as the unit
// gave them, and the settings name it by its new fingerprint.
void ArchiveCopiesTest::version2CopiesMergedOnOpening()
{
    const Survey download = twoGuides();
    const auto copy = importedCopy(download, m_dir->path());
    QVERIFY(copy);
    const Survey other = twoGuides(2);
    const TubeKey tube = TubeKey::of(download);
    qint64 importId = 0, downloadId = 0, otherId = 0;
    {
        Archive a;
        ARCHIVE_VERIFY(a.open(path()));
        importId = SurveyStore(a).store(*copy)->id;
        QSqlQuery q(QSqlDatabase::database(a.connectionName()));
        // Stored under a fingerprint of its own, as version 2 kept it.
        QVERIFY(q.exec(QStringLiteral("UPDATE surveys SET fingerprint = x'00' WHERE id = %1").arg(importId)));
        downloadId = SurveyStore(a).store(download)->id;
        otherId = SurveyStore(a).store(other)->id;
        QVERIFY(downloadId != importId && otherId != downloadId);
        const std::pair<qint64, QByteArray> old[] = {{importId, version2Fingerprint(*copy)},
                                                     {downloadId, version2Fingerprint(download)},
                                                     {otherId, version2Fingerprint(other)}};
        QVERIFY(old[0].second != old[1].second);
        for (const auto &[id, print] : old) {
            q.prepare(QStringLiteral("UPDATE surveys SET fingerprint = ? WHERE id = ?"));
            q.addBindValue(print);
            q.addBindValue(id);
            QVERIFY(q.exec());
        }
        // The baseline set on the import; both copies left out, the
        // download's exclusion the later change.
        QVERIFY(TubeSettingsStore(a).keepNewerSettings(
            {{tube, QStringLiteral("baseline"), hex(old[0].second), QStringLiteral("2026-12-01T08:00:00.000Z")},
             {tube, QStringLiteral("exclude:") + hex(old[0].second), QStringLiteral("1"), QStringLiteral("2026-12-01T08:00:00.000Z")},
             {tube, QStringLiteral("exclude:") + hex(old[1].second), QStringLiteral("1"), QStringLiteral("2026-12-02T08:00:00.000Z")},
             {tube, QStringLiteral("exclude:") + hex(old[2].second), QStringLiteral("1"), QStringLiteral("2026-12-03T08:00:00.000Z")}}));
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 2")));
    }
    Archive a;
    ARCHIVE_VERIFY(a.open(path()));
    QSqlQuery q(QSqlDatabase::database(a.connectionName()));
    QVERIFY(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
    QCOMPARE(q.value(0).toInt(), archiveVersion);
    q.finish();
    QCOMPARE(SurveyStore(a).count().value_or(-1), 2);
    QVERIFY(!SurveyStore(a).entry(importId));
    const auto kept = SurveyStore(a).load(downloadId);
    QVERIFY(kept);
    for (qsizetype i = 0; i < download.lines.size(); ++i)
        QCOMPARE(kept->lines[i].raw, download.lines[i].raw);
    const auto entry = SurveyStore(a).entry(downloadId);
    QCOMPARE(entry->downloads, 2);
    QVERIFY(!entry->imported);
    QVERIFY(SurveyStore(a).entry(otherId));

    // The copy's files, imported again, find the survey kept.
    const auto again = SurveyStore(a).store(*copy);
    QVERIFY(again && again->alreadyKept);
    QCOMPARE(again->id, downloadId);

    const auto settings = TubeSettingsStore(a).allRows();
    QVERIFY(settings);
    QMap<QString, QString> byKey;
    for (const TubeSettingRow &r : *settings)
        byKey.insert(r.key, r.value.toString() + u'@' + r.changedUtc);
    const auto prints = SurveyStore(a).fingerprints();
    const QString keptHex = hex(prints->key(downloadId));
    const QString otherHex = hex(prints->key(otherId));
    QCOMPARE(byKey.size(), 3);
    QCOMPARE(byKey.value(QStringLiteral("baseline")), keptHex + QStringLiteral("@2026-12-01T08:00:00.000Z"));
    QCOMPARE(byKey.value(QStringLiteral("exclude:") + keptHex), QStringLiteral("1@2026-12-02T08:00:00.000Z"));
    QCOMPARE(byKey.value(QStringLiteral("exclude:") + otherHex), QStringLiteral("1@2026-12-03T08:00:00.000Z"));
    const auto baseline = TubeSettingsStore(a).baselineFor(tube);
    QVERIFY(baseline);
    QCOMPARE(*baseline, std::optional<qint64>(downloadId));
}

QTEST_GUILESS_MAIN(ArchiveCopiesTest)
#include "tst_archive_copies.moc"
