// The header editor without a window: stepping, "Copy Data", the checks each
// box makes when it loses the focus, and what happens when the header file
// fails under it.

#include "testkit.h"

#include "core/operator.h"
#include "download/readback.h"
#include "form/editor.h"
#include "form/editorio.h"
#include "headers/programming.h"

#include <QDir>
#include <QScopeGuard>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// "+" "-" and "c" (Copy Data) as the operator presses them.
Outcome press(Manager &m, QChar key)
{
    // Any key other than "+" or "-" runs Copy Data.
    if (key == u'+')
        return stepBlock(m, 1);
    if (key == u'-')
        return stepBlock(m, -1);
    return copyData(m);
}

void pressAll(Manager &m, const QString &keys)
{
    // The outcomes are dropped; tests that need one call press directly.
    for (QChar k : keys)
        press(m, k);
}

// Makes the file refuse every write, root's too (the immutable flag), or
// lets it be written again. False when this system cannot do it.
bool setWritable(const QString &path, bool writable)
{
    // Without root, clearing the owner's write permission is enough; root passes permission
    // checks, so only the immutable flag stops its writes.
    if (::geteuid() != 0) {
        const QFile::Permissions rw = QFile::ReadOwner | QFile::WriteOwner;
        return QFile::setPermissions(path, writable ? rw : QFile::ReadOwner);
    }
    // Opened read-only just to get a descriptor for the flag ioctls.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The flags are read first so only the immutable bit changes; ok ends false if either ioctl
    // fails, for example on a file system without these flags.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = writable ? flags & ~FS_IMMUTABLE_FL : flags | FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// The alert the editor is expected to raise, with the path in native separators and what as "read"
// or "written".
QString fileMessage(const Rig &rig, const char *what)
{
    return QStringLiteral("Attention: the header file %1 cannot be %2")
        .arg(QDir::toNativeSeparators(rig.m.headerFile.path()), QLatin1String(what));
}

} // namespace

// Drives the header editor's operations directly on a Rig and checks the boxes, the header file on
// disk and the recorded alerts after each.
class HeaderEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void stepping_data();
    void stepping();
    void steppingStoresTheEditor();
    void copyDataOntoFollowingBlocks();
    void blockNumberCheck_data();
    void blockNumberCheck();
    void nameBoxes_data();
    void nameBoxes();
    void depthCheck_data();
    void depthCheck();
    void tenthsDoubleClick();
    void readoutNumber_data();
    void readoutNumber();
    void headerFileFailures_data();
    void headerFileFailures();
    void oneOperationAtATime();
};

// The block stays within 1 to 30: "+---" goes 1, 2, 1, 1, 1 and ends at 1.
void HeaderEditorTest::stepping_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("block");

    // From block 1, 29 presses reach 30 and the last 6 leave it there.
    QTest::newRow("+ 35 times ends at 30") << QString(35, u'+') << 30;
    QTest::newRow("- at 1 stays at 1") << "-" << 1;
    QTest::newRow("- 3 times from 2") << "+---" << 1;
    QTest::newRow("back and forth") << "++++-" << 4;
    QTest::newRow("+ at 30, then -") << QString(30, u'+') + u'-' << 29;
}

void HeaderEditorTest::stepping()
{
    QFETCH(QString, keys);
    QFETCH(int, block);

    Rig rig;
    for (QChar k : keys)
        QCOMPARE(press(rig.m, k), Outcome::Done);
    QCOMPARE(rig.m.editor.currentBlock, block);
    QCOMPARE(rig.m.field(EditorField::block), twoDigits(block));
    // The default client is "CLIENT" plus the block right-aligned in two places: "CLIENT 5" for
    // block 5, "CLIENT12" for block 12.
    QCOMPARE(rig.m.field(EditorField::client), QStringLiteral("CLIENT%1").arg(block, 2));
    // Every record is still the default one and nothing grew past record 30.
    const QByteArray file = fileBytes(rig.m.headerFile.path());
    // Stepping without edits rewrites no record differently and adds none: exactly 30 records of
    // 77 bytes.
    QCOMPARE(file.size(), 30 * 77);
    for (int n = 1; n <= 30; ++n)
        QCOMPARE(file.mid((n - 1) * 77, 77), defaultHeader(n).record());
    QVERIFY(rig.op.alerts.isEmpty());
}

void HeaderEditorTest::steppingStoresTheEditor()
{
    Rig rig;
    pressAll(rig.m, "+++");
    QCOMPARE(rig.m.field(EditorField::block), QStringLiteral("04"));
    rig.m.setField(EditorField::client, "NEWCLI");
    rig.m.setField(EditorField::date, "0102");
    rig.m.setField(EditorField::gain1, "+3.3000");

    // "+" first stores block 4 from the boxes, padding each field with blanks to its width:
    // "NEWCLI" becomes the eight bytes "NEWCLI  ".
    QCOMPARE(press(rig.m, u'+'), Outcome::Done);
    const BlockHeader four = storedRecord(rig, 4);
    QCOMPARE(four.value(BlockHeader::client), QByteArray("NEWCLI  "));
    QCOMPARE(four.value(BlockHeader::date), QByteArray("0102    "));
    QCOMPARE(four.value(BlockHeader::gain1), QByteArray("+3.3000"));
    // Block 5 shows; the channel boxes keep their values for it.
    QCOMPARE(rig.m.editor.currentBlock, 5);
    QCOMPARE(rig.m.field(EditorField::block), QStringLiteral("05"));
    QCOMPARE(rig.m.field(EditorField::client), QStringLiteral("CLIENT 5"));
    QCOMPARE(rig.m.field(EditorField::date), QStringLiteral("DDMMYY"));
    QCOMPARE(rig.m.field(EditorField::gain1), QStringLiteral("+3.3000"));
    // Block 5 is still the default on disk; the carried gain reaches it only at the next save.
    QCOMPARE(storedRecord(rig, 5), defaultHeader(5));

    // "-" stores block 5 with those channel values and shows block 4 again.
    QCOMPARE(press(rig.m, u'-'), Outcome::Done);
    QCOMPARE(storedRecord(rig, 5).value(BlockHeader::gain1), QByteArray("+3.3000"));
    QCOMPARE(rig.m.field(EditorField::client), QStringLiteral("NEWCLI  "));
    // The date box holds six characters, so the stored "0102    " shows as "0102  ".
    QCOMPARE(rig.m.field(EditorField::date), QStringLiteral("0102  "));
}

// Each "c" stores the boxes into the current block and moves one on without reloading the boxes,
// so three presses from block 28 write 28, 29 and 30.
void HeaderEditorTest::copyDataOntoFollowingBlocks()
{
    Rig rig;
    pressAll(rig.m, QString(27, u'+'));
    QCOMPARE(rig.m.editor.currentBlock, 28);
    rig.m.setField(EditorField::site, "COPIED");
    rig.m.setField(EditorField::gain2, "+2.0000");
    BlockHeader expected = defaultHeader(28);
    expected.setValue(BlockHeader::site, "COPIED");
    expected.setValue(BlockHeader::gain2, "+2.0000");

    pressAll(rig.m, "ccc");
    for (int n : {28, 29, 30})
        QCOMPARE(storedRecord(rig, n), expected);
    // The block before the first copy is untouched.
    QCOMPARE(storedRecord(rig, 27), defaultHeader(27));
    QCOMPARE(rig.m.editor.currentBlock, 30);
    QCOMPARE(rig.m.field(EditorField::block), QStringLiteral("30"));
    // The boxes were not reloaded.
    QCOMPARE(rig.m.field(EditorField::client), QStringLiteral("CLIENT28"));

    // A fourth press writes record 30 again and stays there.
    rig.m.setField(EditorField::site, "AGAIN");
    // At block 30 "c" writes record 30 again instead of moving or growing the file.
    QCOMPARE(press(rig.m, u'c'), Outcome::Done);
    QCOMPARE(storedRecord(rig, 30).value(BlockHeader::site), QByteArray("AGAIN   "));
    QCOMPARE(storedRecord(rig, 29), expected);
    QCOMPARE(rig.m.field(EditorField::block), QStringLiteral("30"));
    QCOMPARE(fileBytes(rig.m.headerFile.path()).size(), 30 * 77);
}

// checkBlockNumber returns the leading number when it lies in 1 to 30, else 0 with an alert; only
// its digits count, so "5x" gives 5, while an empty box gets its own alert.
void HeaderEditorTest::blockNumberCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("alerts");

    const QStringList none;
    const QStringList incorrect{text::incorrectBlockNumber};
    QTest::newRow("30") << "30" << 30 << none;
    QTest::newRow("01") << "01" << 1 << none;
    QTest::newRow("single digit") << "7" << 7 << none;
    QTest::newRow("leading number") << "5x" << 5 << none;
    QTest::newRow("31") << "31" << 0 << incorrect;
    QTest::newRow("00") << "00" << 0 << incorrect;
    QTest::newRow("no number") << "ab" << 0 << incorrect;
    QTest::newRow("negative") << "-1" << 0 << incorrect;
    QTest::newRow("empty") << "" << 0 << QStringList{text::insertBlockNumber};
}

void HeaderEditorTest::blockNumberCheck()
{
    QFETCH(QString, typed);
    QFETCH(int, number);
    QFETCH(QStringList, alerts);

    Rig rig;
    rig.m.setField(EditorField::block, typed);
    QCOMPARE(checkBlockNumber(rig.m), number);
    QCOMPARE(rig.op.alerts, alerts);
    // Nothing is corrected and the editor stays where it was.
    QCOMPARE(rig.m.field(EditorField::block), typed);
    // Checking never moves the editor, which starts at block 1.
    QCOMPARE(rig.m.editor.currentBlock, 1);
}

void HeaderEditorTest::nameBoxes_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // Names are upper-cased and padded with blanks: client and site to eight characters, the tube
    // number to four, so "abc" becomes "ABC" plus five blanks.
    QTest::newRow("client, three lower-case letters") << int(EditorField::client) << "abc" << "ABC     ";
    QTest::newRow("site, full width") << int(EditorField::site) << "pier 12b" << "PIER 12B";
    QTest::newRow("tube padded to four") << int(EditorField::tubeNo) << "t1" << "T1  ";
    QTest::newRow("empty tube") << int(EditorField::tubeNo) << "" << "    ";
    QTest::newRow("accented letters") << int(EditorField::client) << QString::fromUtf8("città") << QString::fromUtf8("CITTÀ   ");
    // Their capitals are not single bytes: they stay as typed.
    QTest::newRow("letters without a one-byte capital") << int(EditorField::site) << QString::fromUtf8("ßµÿ")
                                                        << QString::fromUtf8("ßµÿ     ");
    // The control byte is kept as it is; only the letter is upper-cased and the result padded to
    // four.
    QTest::newRow("control byte from the unit") << int(EditorField::tubeNo) << bytesToText("a\x01") << bytesToText("A\x01  ");
}

void HeaderEditorTest::nameBoxes()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    Rig rig;
    rig.m.setField(EditorField(box), typed);
    normaliseName(rig.m, EditorField(box));
    QCOMPARE(rig.m.field(EditorField(box)), shown);
    QVERIFY(rig.op.alerts.isEmpty());
    // Stored as exactly the field's bytes.
    QVERIFY(saveEditorHeader(rig.m, Fields::All));
    const BlockHeader h = storedRecord(rig, 1);
    // Only the client, site and tube boxes appear in the rows, so these three cases cover them.
    const auto field = EditorField(box) == EditorField::client ? BlockHeader::client
                     : EditorField(box) == EditorField::site ? BlockHeader::site : BlockHeader::tubeNo;
    QCOMPARE(h.value(field), textToBytes(shown));
}

// Step 0 allows up to 100.0 m and step 1 up to 200.0 m, other steps any depth; a depth too great
// is cut to the limit with tenths "0", and tenths other than "0" or "5" become "0", each with one
// alert.
void HeaderEditorTest::depthCheck_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("metres");
    QTest::addColumn<QString>("tenths");
    QTest::addColumn<int>("left"); // the box that lost the focus
    QTest::addColumn<QString>("metresAfter");
    QTest::addColumn<QString>("tenthsAfter");
    QTest::addColumn<int>("messages");

    const int t6 = int(EditorField::depthMetres), t13 = int(EditorField::depthTenths);
    // Metres are padded to three digits: "5" becomes "005".
    QTest::newRow("5 and 5 is 5.5 m") << "1" << "5" << "5" << t6 << "005" << "5" << 0;
    QTest::newRow("empty metres") << "1" << "" << "0" << t6 << "000" << "0" << 0;
    QTest::newRow("step 0, 150 m") << "0" << "150" << "0" << t6 << "100" << "0" << 1;
    QTest::newRow("step 0, 100.0 m passes") << "0" << "100" << "0" << t6 << "100" << "0" << 0;
    QTest::newRow("step 0, 100.5 m") << "0" << "100" << "5" << t13 << "100" << "0" << 1;
    QTest::newRow("step 1, 150 m passes") << "1" << "150" << "0" << t6 << "150" << "0" << 0;
    QTest::newRow("step 1, 201 m") << "1" << "201" << "0" << t6 << "200" << "0" << 1;
    QTest::newRow("step 1, 200.0 m passes") << "1" << "200" << "0" << t6 << "200" << "0" << 0;
    QTest::newRow("step 1, 200.5 m") << "1" << "200" << "5" << t13 << "200" << "0" << 1;
    QTest::newRow("other step, no limit") << "2" << "999" << "5" << t6 << "999" << "5" << 0;
    QTest::newRow("tenths 7") << "1" << "050" << "7" << t13 << "050" << "0" << 1;
    QTest::newRow("tenths empty") << "1" << "050" << "" << t13 << "050" << "0" << 1;
    // The tenths are tested only when their own box is left.
    QTest::newRow("tenths 7, metres left") << "1" << "50" << "7" << t6 << "050" << "7" << 0;
    // Two faults give two alerts: tenths 7 reset, then 150 m over the step 0 limit cut to 100.
    QTest::newRow("tenths 7 and too deep") << "0" << "150" << "7" << t13 << "100" << "0" << 2;
}

void HeaderEditorTest::depthCheck()
{
    QFETCH(QString, step);
    QFETCH(QString, metres);
    QFETCH(QString, tenths);
    QFETCH(int, left);
    QFETCH(QString, metresAfter);
    QFETCH(QString, tenthsAfter);
    QFETCH(int, messages);

    Rig rig;
    rig.m.setField(EditorField::step, step);
    rig.m.setField(EditorField::depthMetres, metres);
    rig.m.setField(EditorField::depthTenths, tenths);
    checkDepth(rig.m, EditorField(left));
    QCOMPARE(rig.m.field(EditorField::depthMetres), metresAfter);
    QCOMPARE(rig.m.field(EditorField::depthTenths), tenthsAfter);
    QCOMPARE(rig.op.alerts, QStringList(messages, text::invalidDepth));

    QVERIFY(saveEditorHeader(rig.m, Fields::All));
    // The depth field is metres then tenths, padded to four bytes: "005" and "5" store "0055".
    QCOMPARE(storedRecord(rig, 1).value(BlockHeader::depth), textToBytes(metresAfter + tenthsAfter).leftJustified(4, ' '));
}

void HeaderEditorTest::tenthsDoubleClick()
{
    Rig rig;
    rig.m.setField(EditorField::depthTenths, "7");
    checkDepth(rig.m, EditorField::depthTenths);
    QCOMPARE(rig.op.alerts, QStringList{text::invalidDepth});
    QCOMPARE(rig.m.field(EditorField::depthTenths), QStringLiteral("0"));
    // The double click toggles "0" to "5" and back, and raises no alert of its own: the only one
    // is from the check above.
    toggleTenths(rig.m);
    QCOMPARE(rig.m.field(EditorField::depthTenths), QStringLiteral("5"));
    toggleTenths(rig.m);
    QCOMPARE(rig.m.field(EditorField::depthTenths), QStringLiteral("0"));
    // Anything but "0" becomes "0".
    for (const char *other : {"", "7", "x"}) {
        rig.m.setField(EditorField::depthTenths, other);
        toggleTenths(rig.m);
        QCOMPARE(rig.m.field(EditorField::depthTenths), QStringLiteral("0"));
    }
    QCOMPARE(rig.op.alerts.size(), 1);
}

void HeaderEditorTest::readoutNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The readout number is padded to two digits with a leading zero; an empty box becomes "00".
    QTest::newRow("one digit") << "5" << "05";
    QTest::newRow("two digits") << "12" << "12";
    QTest::newRow("empty") << "" << "00";
}

void HeaderEditorTest::readoutNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Rig rig;
    rig.m.setField(EditorField::readoutNo, typed);
    normaliseReadout(rig.m);
    QCOMPARE(rig.m.field(EditorField::readoutNo), shown);
    QVERIFY(rig.op.alerts.isEmpty());
}

// An unwritable file gives the "written" alert, a removed file or one cut to three records gives
// the "read" alert.
void HeaderEditorTest::headerFileFailures_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<QString>("what");

    QTest::newRow("+ with an unwritable file") << "unwritable" << QChar(u'+') << "written";
    QTest::newRow("- with an unwritable file") << "unwritable" << QChar(u'-') << "written";
    QTest::newRow("Copy Data with an unwritable file") << "unwritable" << QChar(u'c') << "written";
    QTest::newRow("+ with the file gone") << "missing" << QChar(u'+') << "read";
    QTest::newRow("- with the file gone") << "missing" << QChar(u'-') << "read";
    QTest::newRow("+ with the file cut short") << "cut" << QChar(u'+') << "read";
}

void HeaderEditorTest::headerFileFailures()
{
    QFETCH(QString, damage);
    QFETCH(QChar, key);
    QFETCH(QString, what);

    Rig rig;
    pressAll(rig.m, "++");
    rig.m.setField(EditorField::client, "TYPED");
    const QString path = rig.m.headerFile.path();
    if (damage == u"unwritable") {
        // Skipped when neither the permission nor the immutable flag can be set here.
        if (!setWritable(path, false))
            QSKIP("files cannot be made read-only here");
    } else if (damage == u"missing") {
        QVERIFY(QFile::remove(path));
    } else {
        QFile f(path);
        // Three records remain, so block 3 still exists but block 4 no longer does.
        QVERIFY(f.resize(3 * 77));
    }
    // A failing check must not leave an undeletable file behind.
    const auto restore = qScopeGuard([&] {
        if (damage == u"unwritable")
            setWritable(path, true);
    });
    // For the removed file this is empty, since fileBytes gives an empty array when the open
    // fails.
    const QByteArray before = fileBytes(path);

    QCOMPARE(press(rig.m, key), Outcome::BadInput);
    QCOMPARE(rig.op.alerts, QStringList{fileMessage(rig, qPrintable(what))});
    // The file is as it was, the editor still on block 3 with what was typed.
    QCOMPARE(QFile::exists(path), damage != u"missing");
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(rig.m.editor.currentBlock, 3);
    QCOMPARE(rig.m.field(EditorField::block), QStringLiteral("03"));
    QCOMPARE(rig.m.field(EditorField::client), QStringLiteral("TYPED"));

    // The program goes on: with the file back, the same key works.
    if (damage == u"unwritable")
        QVERIFY(setWritable(path, true));
    // Brings back the 30 default records, so the file exists and is writable again for the retry.
    QVERIFY(rig.m.headerFile.writeDefaults());
    QCOMPARE(press(rig.m, key), Outcome::Done);
    // The boxes kept "TYPED" through the failure, so the retry stores it into block 3.
    QCOMPARE(storedRecord(rig, 3).value(BlockHeader::client), QByteArray("TYPED   "));
}

// While the unit is held, every editor and transfer operation returns Busy and touches neither the
// file, the editor nor the alerts.
void HeaderEditorTest::oneOperationAtATime()
{
    // A click that arrives while another operation waits is refused and
    // changes nothing.
    Rig rig;
    rig.m.setField(EditorField::client, "TYPED");
    const QByteArray before = fileBytes(rig.m.headerFile.path());
    {
        // The hold lasts until the end of this block; bool(running) is true only if it was taken.
        Unit::Hold running(rig.m.unit);
        QVERIFY(bool(running));
        QCOMPARE(stepBlock(rig.m, 1), Outcome::Busy);
        QCOMPARE(stepBlock(rig.m, -1), Outcome::Busy);
        QCOMPARE(copyData(rig.m), Outcome::Busy);
        QCOMPARE(setBlock(rig.m), Outcome::Busy);
        QCOMPARE(setAll(rig.m), Outcome::Busy);
        QCOMPARE(readBlock(rig.m), Outcome::Busy);
        QCOMPARE(readAllBlocks(rig.m), Outcome::Busy);
    }
    QCOMPARE(fileBytes(rig.m.headerFile.path()), before);
    QCOMPARE(rig.m.editor.currentBlock, 1);
    QCOMPARE(rig.m.field(EditorField::client), QStringLiteral("TYPED"));
    QVERIFY(rig.op.alerts.isEmpty());
    QVERIFY(rig.op.confirmations.isEmpty());
    // and afterwards they run
    QCOMPARE(stepBlock(rig.m, 1), Outcome::Done);
    QCOMPARE(rig.m.editor.currentBlock, 2);
}

QTEST_GUILESS_MAIN(HeaderEditorTest)
#include "tst_headereditor.moc"
