// The header file on disk and the transfers between it and the editor boxes.

#include "rig.h"

#include "core/editorstate.h"
#include "core/blockheader.h"
#include "form/editorio.h"
#include "core/headerfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Empty when the file cannot be opened, so a removed file compares equal to an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Record n counted from 1, 77 bytes each: record 1 is bytes 0 to 76, record 30 ends at byte 2310.
QByteArray record(const QByteArray &file, int n)
{
    return file.mid((n - 1) * 77, 77);
}
} // namespace

class HeaderFileTest : public QObject
{
    Q_OBJECT

private slots:
    void startWithoutFile();
    void startOverwritesRecordByRecord();
    void defaultHeaderLayout();
    void saveLoadRoundTrips_data();
    void saveLoadRoundTrips();
    void headerOnlySaveKeepsWorkingChannels();
    void recordsOutsideOneToThirtyAreRefused();
    void readBeyondEndChangesNothing();
    void unreadableFileLeavesWorkingHeader();
    void everyByteSurvivesTheBoxes();
    void boxesCutToTheirLimits();
    void onlyARegularFileIsOpened_data();
    void onlyARegularFileIsOpened();
    void fileLivesBesideAPortableBuildOnly();
};

// Without a header file the start writes 30 default records, 30 times 77 = 2310 bytes.
void HeaderFileTest::startWithoutFile()
{
    Rig rig;
    const QByteArray file = fileBytes(rig.m.headerFile.path());
    QCOMPARE(file.size(), 2310);
    // The client pads the block number to two places: "CLIENT 9", then "CLIENT10".
    QVERIFY(record(file, 9).startsWith("CLIENT 9"));
    QVERIFY(record(file, 10).startsWith("CLIENT10"));
    QVERIFY(record(file, 30).startsWith("CLIENT30"));
    // Each default record ends in the two gains "+0.0000", matching the layout checked in
    // defaultHeaderLayout.
    for (int n = 1; n <= 30; ++n)
        QVERIFY2(record(file, n).endsWith("+0.0000+0.0000"), qPrintable(QString::number(n)));
    // and the editor shows block 1
    QCOMPARE(rig.m.editor.currentBlock, 1);
    QCOMPARE(rig.m.field(EditorField::block), QStringLiteral("01"));
    QCOMPARE(rig.m.field(EditorField::client), QStringLiteral("CLIENT 1"));
    QCOMPARE(rig.m.field(EditorField::gain1), QStringLiteral("+1.0000"));
}

// writeDefaults overwrites the first 2310 bytes in place; a longer old file keeps its length and
// the marker at byte 2310.
void HeaderFileTest::startOverwritesRecordByRecord()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("intestazione");
    QByteArray old(3000, 'x');
    old.replace(2310, 6, "TAILOK");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    HeaderFile hf(path);
    QVERIFY(hf.writeDefaults());
    const QByteArray now = fileBytes(path);
    QCOMPARE(now.size(), 3000);
    QCOMPARE(now.left(77), defaultHeader(1).record());
    QCOMPARE(now.mid(2310), old.mid(2310)); // bytes past record 30 untouched
}

void HeaderFileTest::defaultHeaderLayout()
{
    const QByteArray r = defaultHeader(7).record();
    // The whole 77-byte default record of block 7, field after field.
    QCOMPARE(r, QByteArray("CLIENT 7SITE0000T   000012+00000DDMMYY  hhmmss  0+1.0000+1.0000+0.0000+0.0000"));
    QCOMPARE(r.size(), 77);
    QCOMPARE(defaultHeader(23).value(BlockHeader::client), QByteArray("CLIENT23"));
}

// Date and time are stored as eight bytes but shown in six-character boxes: "120524" is stored as
// "120524  " and shown as "120524", while "1205" is stored as "1205    " and shown as "1205  ".
void HeaderFileTest::saveLoadRoundTrips_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("field");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("short client keeps its blanks") << int(EditorField::client) << "ABC" << int(BlockHeader::client)
                                                   << QByteArray("ABC     ") << "ABC     ";
    QTest::newRow("date gets two blanks on disk") << int(EditorField::date) << "120524" << int(BlockHeader::date)
                                                  << QByteArray("120524  ") << "120524";
    QTest::newRow("short date") << int(EditorField::date) << "1205" << int(BlockHeader::date)
                                << QByteArray("1205    ") << "1205  ";
    QTest::newRow("time") << int(EditorField::time) << "104507" << int(BlockHeader::time)
                          << QByteArray("104507  ") << "104507";
    // "à" is stored as the single byte 0xE0 and shown again as "à".
    QTest::newRow("latin-1 site") << int(EditorField::site) << QString::fromUtf8("CANTIERà") << int(BlockHeader::site)
                                  << QByteArray("CANTIER\xE0") << QString::fromUtf8("CANTIERà");
}

void HeaderFileTest::saveLoadRoundTrips()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(int, field);
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);

    Rig rig;
    rig.m.editor.currentBlock = 4;
    rig.m.setField(EditorField(box), typed);
    QVERIFY(saveEditorHeader(rig.m, Fields::All));
    BlockHeader h;
    QVERIFY(rig.m.headerFile.read(4, h));
    QCOMPARE(h.value(BlockHeader::Field(field)), stored);

    // Block 1 is loaded first so the load of block 4 really replaces what was typed.
    loadEditorHeader(rig.m, 1, Fields::All);
    loadEditorHeader(rig.m, 4, Fields::All);
    QCOMPARE(rig.m.field(EditorField(box)), shown);
    // a second save stores the same bytes
    QVERIFY(saveEditorHeader(rig.m, Fields::All));
    QVERIFY(rig.m.headerFile.read(4, h));
    QCOMPARE(h.value(BlockHeader::Field(field)), stored);
}

void HeaderFileTest::headerOnlySaveKeepsWorkingChannels()
{
    Rig rig;
    // depth from the two boxes: "050" and "5" is 50.5 m
    rig.m.setField(EditorField::depthMetres, "050");
    rig.m.setField(EditorField::depthTenths, "5");
    rig.m.setField(EditorField::gain1, "+2.5000");
    rig.m.editor.currentBlock = 5;
    QVERIFY(saveEditorHeader(rig.m, Fields::All));
    BlockHeader h;
    QVERIFY(rig.m.headerFile.read(5, h));
    QCOMPARE(h.value(BlockHeader::depth), QByteArray("0505"));
    QCOMPARE(h.value(BlockHeader::gain1), QByteArray("+2.5000"));

    // a full load of block 5, then the channel boxes change, then a
    // header-only save to block 9: block 5's channels go with it
    loadEditorHeader(rig.m, 5, Fields::All);
    QCOMPARE(rig.m.field(EditorField::depthMetres), QStringLiteral("050"));
    QCOMPARE(rig.m.field(EditorField::depthTenths), QStringLiteral("5"));
    rig.m.setField(EditorField::gain1, "+9.9999");
    rig.m.editor.currentBlock = 9;
    // A header-only save takes the channel fields from the working header loaded from block 5, not
    // from the boxes, so block 9 gets "+2.5000".
    QVERIFY(saveEditorHeader(rig.m, Fields::HeaderOnly));
    QVERIFY(rig.m.headerFile.read(9, h));
    QCOMPARE(h.value(BlockHeader::gain1), QByteArray("+2.5000"));
    QCOMPARE(h.value(BlockHeader::depth), QByteArray("0505"));

    // a header-only load leaves the channel boxes alone
    loadEditorHeader(rig.m, 2, Fields::HeaderOnly);
    QCOMPARE(rig.m.field(EditorField::gain1), QStringLiteral("+9.9999"));
    QCOMPARE(rig.m.field(EditorField::client), QStringLiteral("CLIENT 2"));
}

// Record numbers outside 1 to 30 fail both ways and leave the file unchanged.
void HeaderFileTest::recordsOutsideOneToThirtyAreRefused()
{
    Rig rig;
    const QByteArray before = fileBytes(rig.m.headerFile.path());
    BlockHeader h = defaultHeader(3);
    for (int n : {0, -1, 31, 1000}) {
        QVERIFY(!rig.m.headerFile.write(n, h));
        QVERIFY(!rig.m.headerFile.read(n, h));
    }
    QCOMPARE(fileBytes(rig.m.headerFile.path()), before);
}

void HeaderFileTest::readBeyondEndChangesNothing()
{
    // Another program cut the file short during the run: a read of a record
    // that is no longer there changes no file, keeps the working header, and
    // the boxes show what the working header held.
    Rig rig;
    loadEditorHeader(rig.m, 3, Fields::All);
    {
        QFile f(rig.m.headerFile.path());
        // 790 bytes keep ten whole records and 20 bytes of record 11; record 12 would start at
        // byte 847.
        QVERIFY(f.resize(77 * 10 + 20));
    }
    const QByteArray before = fileBytes(rig.m.headerFile.path());
    // The load fails with false and writes nothing.
    QVERIFY(!loadEditorHeader(rig.m, 12, Fields::All));
    QCOMPARE(fileBytes(rig.m.headerFile.path()), before);
    QCOMPARE(rig.m.editor.workingHeader, defaultHeader(3));
    QCOMPARE(rig.m.field(EditorField::client), QStringLiteral("CLIENT 3"));
}

void HeaderFileTest::unreadableFileLeavesWorkingHeader()
{
    Rig rig;
    loadEditorHeader(rig.m, 6, Fields::All);
    // A path in a folder that does not exist: load, save and rewriting the defaults all return
    // false.
    rig.m.headerFile.setPath(rig.dir.filePath("no/such/folder/intestazione"));
    QVERIFY(!loadEditorHeader(rig.m, 2, Fields::All));
    // The boxes still show block 6.
    QCOMPARE(rig.m.field(EditorField::client), QStringLiteral("CLIENT 6"));
    QVERIFY(!saveEditorHeader(rig.m, Fields::All));
    QVERIFY(!writeDefaultHeaders(rig.m));
}

void HeaderFileTest::everyByteSurvivesTheBoxes()
{
    // Whatever the unit sent is stored byte for byte and shown visibly.
    QByteArray all;
    // All 256 byte values, each once.
    for (int b = 0; b < 256; ++b)
        all += char(b);
    // Each byte becomes a visible character, a private-use one or a soft hyphen, and textToBytes
    // maps them back exactly.
    const QString shown = bytesToText(all);
    for (QChar c : shown)
        QVERIFY2(c.isPrint() || c.category() == QChar::Other_PrivateUse || c == u'\u00AD',
                 qPrintable(QString::number(c.unicode(), 16)));
    QCOMPARE(textToBytes(shown), all);

    Rig rig;
    BlockHeader h = defaultHeader(2);
    // The explicit length of 8 keeps the closing NUL as part of the value.
    h.setValue(BlockHeader::client, QByteArray("A\x01\x7F\x9B\xFF\tZ\0", 8));
    rig.m.editor.workingHeader = h;
    showWorkingHeader(rig.m, Fields::All);
    rig.m.editor.currentBlock = 2;
    QVERIFY(saveEditorHeader(rig.m, Fields::All));
    BlockHeader back;
    QVERIFY(rig.m.headerFile.read(2, back));
    // The header goes into the boxes and back out unchanged.
    QCOMPARE(back, h);
}

void HeaderFileTest::boxesCutToTheirLimits()
{
    // A fresh EditorState holds its defaults, and each box cuts text to its width: client to 8,
    // date to 6, clock day to 2.
    EditorState boxes;
    QCOMPARE(boxes.text(EditorField::block), QStringLiteral("01"));
    QCOMPARE(boxes.text(EditorField::depthTenths), QStringLiteral("0"));
    QCOMPARE(boxes.text(EditorField::guidesNo), QStringLiteral("2"));
    QCOMPARE(boxes.text(EditorField::delay), QStringLiteral("3"));
    boxes.setText(EditorField::client, "CLIENTNAME");
    QCOMPARE(boxes.text(EditorField::client), QStringLiteral("CLIENTNA"));
    boxes.setText(EditorField::date, "DDMMYY  ");
    QCOMPARE(boxes.text(EditorField::date), QStringLiteral("DDMMYY"));
    boxes.setText(EditorField::clockDay, "123");
    QCOMPARE(boxes.text(EditorField::clockDay), QStringLiteral("12"));

    // leadingNumber reads digits after leading blanks and gives 0 when there are none; a 20-digit
    // run gives 1000000000.
    QCOMPARE(leadingNumber("05"), 5);
    QCOMPARE(leadingNumber("7x"), 7);
    QCOMPARE(leadingNumber("x7"), 0);
    QCOMPARE(leadingNumber(""), 0);
    QCOMPARE(leadingNumber(" 12"), 12);
    QCOMPARE(leadingNumber("99999999999999999999"), 1000000000);
    QCOMPARE(leadingValue("3.5"), 3.5);
}


void HeaderFileTest::onlyARegularFileIsOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // A named pipe and a folder each get their own closing words in the alert.
    QTest::newRow("named pipe") << "fifo" << "is not a regular file";
    QTest::newRow("folder") << "folder" << "is a folder";
}

void HeaderFileTest::onlyARegularFileIsOpened()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Rig rig;
    const QString path = rig.dir.filePath(QStringLiteral("not-a-file"));
    // The named pipe is made with owner read and write permission.
    if (kind == u"fifo")
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    else
        QVERIFY(QDir().mkdir(path));
    rig.m.headerFile.setPath(path);
    // Cleared so only the alert from startHeaders is counted.
    rig.op.alerts.clear();

    // A pipe would block the first open for ever: the start-up, a save and a
    // read all refuse it and say so.
    startHeaders(rig.m);
    // The start gives exactly one alert, naming the path and ending with the words for its kind.
    QCOMPARE(rig.op.alerts.size(), 1);
    QVERIFY2(rig.op.alerts.first().contains(QDir::toNativeSeparators(path)), qPrintable(rig.op.alerts.first()));
    QVERIFY2(rig.op.alerts.first().endsWith(message), qPrintable(rig.op.alerts.first()));
    BlockHeader h;
    // Reading a record and saving the boxes also fail, without an alert being counted here.
    QVERIFY(!rig.m.headerFile.read(1, h));
    QVERIFY(!saveEditorHeader(rig.m, Fields::All));
}

// pathFor takes the program folder and the data folder and returns where the header file goes.
void HeaderFileTest::fileLivesBesideAPortableBuildOnly()
{
    QTemporaryDir tmp;
    const QString data = tmp.filePath(QStringLiteral("data"));
    const QString inData = QDir(data).filePath(QStringLiteral("intestazione"));
    const QString portable = tmp.filePath(QStringLiteral("portable"));
    QVERIFY(QDir().mkpath(portable));
    // A portable build: beside the program.
    QCOMPARE(HeaderFile::pathFor(portable, data), QDir(portable).filePath(QStringLiteral("intestazione")));
    // Installed under a system prefix, even when run as root: the data folder.
    QCOMPARE(HeaderFile::pathFor(QStringLiteral("/usr/bin"), data), inData);
    QCOMPARE(HeaderFile::pathFor(QStringLiteral("/usr/local/bin"), data), inData);
    QCOMPARE(HeaderFile::pathFor(QStringLiteral("/opt/marvolex/bin"), data), inData);
    // The prefix must match whole folder names, so /usrlocal/bin is not under /usr or /usr/local.
    QVERIFY(!HeaderFile::underSystemPrefix(QStringLiteral("/usrlocal/bin")));
    // A folder that cannot be written: the data folder. /proc takes no new
    // file even from root; a folder without write permission stands for it
    // for anyone else.
    QCOMPARE(HeaderFile::pathFor(QStringLiteral("/proc"), data), inData);
    const QString readOnly = tmp.filePath(QStringLiteral("readonly"));
    QVERIFY(QDir().mkpath(readOnly));
    QVERIFY(::chmod(QFile::encodeName(readOnly).constData(), 0555) == 0);
    // Root passes the missing write permission, so the read-only folder is tested only for other
    // users.
    if (::geteuid() != 0)
        QCOMPARE(HeaderFile::pathFor(readOnly, data), inData);
    // A header file already beside a portable build keeps being used, even
    // once its folder is made read-only.
    QVERIFY(::chmod(QFile::encodeName(readOnly).constData(), 0755) == 0);
    const QString kept = QDir(readOnly).filePath(QStringLiteral("intestazione"));
    // The file is made while the folder can still be written.
    QVERIFY(HeaderFile(kept).writeDefaults());
    QVERIFY(::chmod(QFile::encodeName(readOnly).constData(), 0555) == 0);
    // An existing header file beside the program is kept even though its folder is now read-only.
    QCOMPARE(HeaderFile::pathFor(readOnly, data), kept);
    // Write permission is given back so the temporary folder can be removed.
    QVERIFY(::chmod(QFile::encodeName(readOnly).constData(), 0755) == 0);
    QVERIFY(!QFileInfo::exists(inData)); // nothing is made by asking
}

QTEST_GUILESS_MAIN(HeaderFileTest)
#include "tst_headerfile.moc"
