// The export records and the reading conversion, byte by byte against
// records written out by hand.

#include "core/editorstate.h"
#include "download/exportfiles.h"

#include <QTest>

namespace {

QByteArray blanks(int n)
{
    return QByteArray(n, ' ');
}

// A 16-byte memory line from its eight words.
QByteArray memoryLine(std::initializer_list<quint16> words)
{
    // Splits each word high byte first, so 0x84D2 becomes 0x84 then 0xD2.
    QByteArray line;
    for (quint16 w : words) {
        line += char(w >> 8);
        line += char(w & 0xFF);
    }
    return line;
}

QByteArray headerLine(const QByteArray &text)
{
    // Pads the text with blanks to 40 bytes and ends it with "\r ", giving the 42-byte line of the
    // header file.
    return text + blanks(40 - int(text.size())) + "\r ";
}

} // namespace

// Each slot checks one function of the export code against bytes written out by hand, not produced
// by that code.
class DownloadExportTest : public QObject
{
    Q_OBJECT

private slots:
    void readingText_data();
    void readingText();
    void readingRecords_data();
    void readingRecords();
    void workingFileStartsWithTitle();
    void readingsTableRunsBackwards();
    void surveyHeaderFile();
    void depthSequence_data();
    void depthSequence();
    void safeStems_data();
    void safeStems();
};

void DownloadExportTest::readingText_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("text");
    // The top bit is the sign, set giving '+', and the low 15 bits print as five decimal digits:
    // 84D2 leaves 0x04D2 = 1234, so +01234; 0aBc gives -02748. Anything but exactly four
    // hexadecimal digits, in either case, gives an empty string.
    QTest::newRow("8005") << "8005" << "+00005";
    QTest::newRow("0005") << "0005" << "-00005";
    QTest::newRow("FFFF") << "FFFF" << "+32767";
    QTest::newRow("7FFF") << "7FFF" << "-32767";
    QTest::newRow("8000") << "8000" << "+00000";
    QTest::newRow("0000") << "0000" << "-00000";
    QTest::newRow("84D2") << "84D2" << "+01234";
    QTest::newRow("ffff lower case") << "ffff" << "+32767";
    QTest::newRow("0aBc mixed case") << "0aBc" << "-02748";
    QTest::newRow("not hexadecimal") << "12G4" << "";
    QTest::newRow("blank") << " 123" << "";
    QTest::newRow("three digits") << "123" << "";
    QTest::newRow("five digits") << "12345" << "";
}

void DownloadExportTest::readingText()
{
    QFETCH(QString, hex);
    QFETCH(QString, text);
    // Qualified with :: because the slot has the same name as the function under test.
    QCOMPARE(::readingText(hex), text);
}

void DownloadExportTest::readingRecords_data()
{
    QTest::addColumn<double>("depth");
    QTest::addColumn<bool>("fourGuides");
    QTest::addColumn<QByteArray>("record");

    // The eight words cover both signs at zero and at the largest magnitude, 7FFF.
    const QByteArray line = memoryLine({0x84D2, 0x0005, 0xFFFF, 0x0000, 0x8000, 0x7FFF, 0x8001, 0x0ABC});
    QTest::addColumn<QByteArray>("line");
    // A record is 40 blanks, the depth as ddd.d followed by "; ", eight 8-byte value fields and
    // "\r ": 40 + 7 + 64 + 2 = 113 bytes. With two guides words 4 to 7 are not written and their
    // 32 bytes stay blank.
    QTest::newRow("two guides: values 5 to 8 blank")
        << 50.5 << false
        << blanks(40) + "050.5; " + ";+01234 ;-00005 ;+32767 ;-00000 " + blanks(32) + "\r " << line;
    QTest::newRow("four guides: words 4 to 7 too")
        << 0.5 << true
        << blanks(40) + "000.5; " + ";+01234 ;-00005 ;+32767 ;-00000 ;+00000 ;-32767 ;+00001 ;-02748 " + "\r "
        << line;
    // 12.3 m less ten steps of 1 m is not exactly 2.3 in binary.
    QTest::newRow("depth after repeated steps")
        << [] { double d = 12.3; for (int i = 0; i < 10; ++i) d -= 1.0; return d; }() << false
        << blanks(40) + "002.3; " + ";+01234 ;-00005 ;+32767 ;-00000 " + blanks(32) + "\r " << line;
    QTest::newRow("deepest depth") << 999.9 << false
        << blanks(40) + "999.9; " + ";+01234 ;-00005 ;+32767 ;-00000 " + blanks(32) + "\r " << line;
}

void DownloadExportTest::readingRecords()
{
    QFETCH(double, depth);
    QFETCH(bool, fourGuides);
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, line);
    // Checks the hand-written row itself before comparing it with the function.
    QCOMPARE(record.size(), 113);
    QCOMPARE(readingRecord(depth, line, fourGuides), record);
}

void DownloadExportTest::workingFileStartsWithTitle()
{
    // The title is padded to 111 bytes like a blank line, so both starting records are 113 bytes:
    // 16 + 95 + 2.
    const QByteArray title = QByteArray("Profondit\xE0;S1;S2") + blanks(24 + 7 + 64) + "\r ";
    const QByteArray blank = blanks(111) + "\r ";
    QCOMPARE(workingFileStart(), title + blank);
    QCOMPARE(workingFileStart().size(), 2 * 113);
}

void DownloadExportTest::readingsTableRunsBackwards()
{
    const QByteArray line = memoryLine({0x84D2, 0x0005, 0xFFFF, 0x0000, 0x8000, 0x7FFF, 0x8001, 0x0ABC});
    const QByteArray deep = readingRecord(2.0, line, true);
    const QByteArray shallow = readingRecord(1.0, line, true);
    // A depth written with a decimal comma (as another program might have left it).
    QByteArray comma = readingRecord(0.5, line, false);
    // Byte 43 is the point of the depth: 40 blanks, then three digits of metres.
    comma[43] = ',';
    QByteArray working = workingFileStart() + deep + shallow + comma;

    const QByteArray values12 = ";+01234 ;-00005 ";
    // The table reverses the working file record by record: readings from last to first, then the
    // blank and title records. Each reading keeps only its depth and the first two values (7 + 16
    // bytes) and blanks out the rest, and the comma depth comes back with a point.
    const QByteArray expected = blanks(40) + "000.5; " + values12 + blanks(48) + "\r "
        + blanks(40) + "001.0; " + values12 + blanks(48) + "\r "
        + blanks(40) + "002.0; " + values12 + blanks(48) + "\r "
        + blanks(111) + "\r "
        + QByteArray("Profondit\xE0;S1;S2") + blanks(95) + "\r ";
    QCOMPARE(readingsTable(working), expected);

    // Only whole records are copied; an empty working file gives an empty table.
    QCOMPARE(readingsTable(working + "12345"), expected);
    QCOMPARE(readingsTable({}), QByteArray());
}

void DownloadExportTest::surveyHeaderFile()
{
    SurveyHeader h;
    h.fields = {"CLIENT 1", "SITE0000", "T   ", "0505", "0", "4", "+045", "01", "130524  ", "104507"};
    // Ten titled lines with a blank line between each pair, nineteen lines of 42 bytes; depth 0505
    // prints as 050.5, and only the first six bytes of the date count.
    const QByteArray expected = headerLine("Cliente: ;CLIENT 1") + headerLine("")
        + headerLine("Cantiere:;SITE0000") + headerLine("")
        + headerLine("N. Tubo: ;T   ") + headerLine("")
        + headerLine("Prof.:;050.5") + headerLine("")
        + headerLine("Passo:;0") + headerLine("")
        + headerLine("N. Guide: ;4") + headerLine("")
        + headerLine("Nord:;+045") + headerLine("")
        + headerLine("N. Lett.:;01") + headerLine("")
        + headerLine("Data: ;13/05/24") + headerLine("")
        + headerLine("Ora:;10:45:07");
    QCOMPARE(::surveyHeaderFile(h), expected);
    QCOMPARE(expected.size(), 19 * 42);

    // Lines that were not read leave their values empty; every byte of the
    // others is kept, a comma in the depth has become a point before this.
    h.fields = {"A\x01\xE0" "B    ", "", "T 1", "", "", "", "", "", "", ""};
    const QByteArray partial = ::surveyHeaderFile(h);
    QCOMPARE(partial.size(), 19 * 42);
    // Empty fields leave only their punctuation, as in "Prof.:;." and "Data: ;//", and the
    // client's control and high bytes go through unchanged.
    QCOMPARE(partial.left(42), headerLine("Cliente: ;A\x01\xE0" "B    "));
    QCOMPARE(partial.mid(2 * 42, 42), headerLine("Cantiere:;"));
    QCOMPARE(partial.mid(6 * 42, 42), headerLine("Prof.:;."));
    QCOMPARE(partial.mid(16 * 42, 42), headerLine("Data: ;//"));
    QCOMPARE(partial.mid(18 * 42, 42), headerLine("Ora:;::"));
}

void DownloadExportTest::depthSequence_data()
{
    QTest::addColumn<QByteArray>("depthText");
    QTest::addColumn<bool>("halfMetre");
    QTest::addColumn<int>("lines");
    // The depth text is in tenths, so 0505 is 50.5 m, giving 101 lines at 0.5 m and 51 at 1 m; the
    // count stops at 240, since 1500 at 0.5 m would need 300 and 9999 at 1 m also gets 240.
    QTest::newRow("0505 by 0.5 m") << QByteArray("0505") << true << 101;
    QTest::newRow("0505 by 1 m") << QByteArray("0505") << false << 51;
    QTest::newRow("0000 by 0.5 m") << QByteArray("0000") << true << 0;
    QTest::newRow("0000 by 1 m") << QByteArray("0000") << false << 0;
    QTest::newRow("0003 by 0.5 m") << QByteArray("0003") << true << 0;
    QTest::newRow("0003 by 1 m") << QByteArray("0003") << false << 1;
    QTest::newRow("0005 by 0.5 m") << QByteArray("0005") << true << 1;
    QTest::newRow("1500 needs 300: 240") << QByteArray("1500") << true << 240;
    QTest::newRow("1200 by 1 m") << QByteArray("1200") << false << 120;
    QTest::newRow("9999 by 1 m") << QByteArray("9999") << false << 240;
    QTest::newRow("not read") << QByteArray() << true << 0;
}

void DownloadExportTest::depthSequence()
{
    QFETCH(QByteArray, depthText);
    QFETCH(bool, halfMetre);
    QFETCH(int, lines);
    // The depth goes through its display form and leadingValue before the count, so depth text
    // that was not read comes out as no lines.
    const double depth = leadingValue(QString::fromLatin1(depthForDisplay(depthText)));
    QCOMPARE(readingLinesNeeded(depth, halfMetre), lines);
    if (depthText == "0505")
        QCOMPARE(depthForDisplay(depthText), QByteArray("050.5"));
}

void DownloadExportTest::safeStems_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("safe");
    // Path separators, a drive colon, characters Windows refuses in names, control characters and
    // zero bytes each become '_'; dots are kept beside other characters, but a name made only of
    // dots becomes underscores.
    QTest::newRow("default header, blanks kept")
        << "CLIENT 1-SITE0000-T   -00-" << "CLIENT 1-SITE0000-T   -00-";
    QTest::newRow("accented letters kept") << QString::fromLatin1("CIT\xC0 LAB-") << QString::fromLatin1("CIT\xC0 LAB-");
    QTest::newRow("dots among other characters kept") << "..-..-" << "..-..-";
    QTest::newRow("up the tree") << "../../x-" << ".._.._x-";
    QTest::newRow("backslashes and a drive") << "C:\\WIN\\x" << "C__WIN_x";
    QTest::newRow("characters Windows refuses") << "a*b?c\"d<e>f|g" << "a_b_c_d_e_f_g";
    QTest::newRow("control characters") << QString::fromLatin1("A\x01" "B\tC\x7F" "D\x85" "E")
                                        << "A_B_C_D_E";
    QTest::newRow("erased memory") << QString(8, QChar(0)) + "-" << "________-";
    QTest::newRow("only dots") << "..." << "___";
    QTest::newRow("one dot") << "." << "_";
    QTest::newRow("empty") << "" << "";
}

void DownloadExportTest::safeStems()
{
    QFETCH(QString, stem);
    QFETCH(QString, safe);
    QCOMPARE(safeFileStem(stem), safe);

    // The stem as made from a header read back: the fields as stored.
    SurveyHeader h;
    h.fields = {"CLIENT 1", "SITE0000", "T   ", "0000", "1", "2", "+000", "00", "DDMMYY  ", "hhmmss"};
    // exportStem joins fields 0, 1, 2 and 7 as stored, each followed by '-', then makes the result
    // safe for a file name: "../../.." becomes ".._.._.." and an empty site leaves "--".
    QCOMPARE(exportStem(h), QStringLiteral("CLIENT 1-SITE0000-T   -00-"));
    h.fields[0] = "../../..";
    h.fields[1] = "";
    QCOMPARE(exportStem(h), QStringLiteral(".._.._..--T   -00-"));
}

QTEST_GUILESS_MAIN(DownloadExportTest)
#include "tst_download_export.moc"
