// The CSV file of a survey: what a spreadsheet (here Python's csv module)
// reads from it, and the survey read back from it.

#include "archive/surveymaker.h"

#include "survey/csv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Truncate drops the old contents, so the file holds exactly bytes; a failed open or short write
// only warns, and the read that follows sees whatever the file then holds.
void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qWarning("cannot write %s", qPrintable(path));
}

// What Python's csv reader makes of the file: the "#" lines as name/value
// pairs and the rows, as JSON.
const char *const pythonReader = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f))
meta = {}
table = []
for r in rows:
    if r and r[0].startswith('#'):
        meta[r[0][1:].strip()] = r[1]
    else:
        table.append(r)
print(json.dumps({'meta': meta, 'rows': table}))
)";

} // namespace

class CsvTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pythonReadsWhatWasWritten_data();
    void pythonReadsWhatWasWritten();
    void surveyComesBack_data();
    void surveyComesBack();
    void formulaCellsStayText_data();
    void formulaCellsStayText();
    void badFilesAreNamedWithTheirLine_data();
    void badFilesAreNamedWithTheirLine();

private:
    // Made afresh by init() before every test function; replacing it destroys the previous
    // QTemporaryDir, which removes its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void CsvTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A temporary directory that cannot be made fails the test before any file is written.
    QVERIFY(m_dir->isValid());
}

void CsvTest::pythonReadsWhatWasWritten_data()
{
    QTest::addColumn<SurveyRecipe>("recipe");
    QTest::newRow("four guides") << SurveyRecipe{};
    QTest::newRow("two guides, missing lines") << SurveyRecipe{.guides = "2", .missingLines = {1, 2}};
    // unpadded() below reads the recipe bytes as Latin-1, so byte 0xE0 must come back from the
    // UTF-8 file as the one character U+00E0, and the site's newline must survive inside a quoted
    // cell.
    QTest::newRow("comma, quote and a letter beyond ASCII")
        << SurveyRecipe{.client = "A,\"B\" \xE0 ", .site = "SITE\n 2 "};
}

void CsvTest::pythonReadsWhatWasWritten()
{
    QFETCH(SurveyRecipe, recipe);
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not on this machine");
    const Survey s = makeSurvey(recipe);
    const QString path = m_dir->filePath(QStringLiteral("survey.csv"));
    QString error;
    QVERIFY2(writeSurveyCsv(s, path, &error), qPrintable(error));

    QProcess p;
    // The script goes in with -c, so the CSV path arrives as sys.argv[1].
    p.start(python, {QStringLiteral("-c"), QString::fromLatin1(pythonReader), path});
    QVERIFY(p.waitForFinished(60000));
    // A Python error shows its standard error as the failure message.
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonObject meta = doc[QStringLiteral("meta")].toObject();
    // Without the blanks the unit pads them with.
    auto unpadded = [](const QByteArray &b) {
        QString t = QString::fromLatin1(b);
        // Only trailing blanks go, so the blank after the newline in the site stays.
        while (t.endsWith(u' '))
            t.chop(1);
        return t;
    };
    QCOMPARE(meta[QStringLiteral("client")].toString(), unpadded(recipe.client));
    QCOMPARE(meta[QStringLiteral("site")].toString(), unpadded(recipe.site));
    // The depth field comes back as its four characters, leading zero included.
    QCOMPARE(meta[QStringLiteral("depth")].toString(), QStringLiteral("0505"));
    const QJsonArray rows = doc[QStringLiteral("rows")].toArray();
    // One header row plus one row per line; the "#" lines went to meta.
    QCOMPARE(rows.size(), s.lines.size() + 1);
    // Ten columns: depth, eight readings and the missing flag.
    QCOMPARE(rows[0].toArray().size(), 10);
    QCOMPARE(rows[0].toArray()[0].toString(), QStringLiteral("depth_m"));
    for (int i = 0; i < s.lines.size(); ++i) {
        const QJsonArray r = rows[i + 1].toArray();
        const SurveyLine &l = s.lines[i];
        QCOMPARE(r.size(), 10);
        QCOMPARE(r[0].toString().toDouble(), l.depth);
        QCOMPARE(r[9].toString(), l.missing() ? QStringLiteral("1") : QStringLiteral("0"));
        for (int k = 0; k < 8; ++k) {
            // Columns 5 to 8 hold readings only with four guides, and a missing line leaves all
            // eight empty.
            const bool present = !l.missing() && (k < 4 || s.fourGuides());
            QCOMPARE(r[1 + k].toString(), present ? QString::number(l.reading(k).value()) : QString());
        }
    }
}

void CsvTest::surveyComesBack_data()
{
    // Same rows as the Python test, so both run the same recipes.
    pythonReadsWhatWasWritten_data();
}

void CsvTest::surveyComesBack()
{
    QFETCH(SurveyRecipe, recipe);
    const Survey s = makeSurvey(recipe);
    const QString path = m_dir->filePath(QStringLiteral("survey.csv"));
    QString error;
    QVERIFY2(writeSurveyCsv(s, path, &error), qPrintable(error));
    const auto back = readSurveyCsv(path, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->header.fields, s.header.fields);
    QCOMPARE(back->block, s.block);
    QCOMPARE(back->downloadedUtc, s.downloadedUtc);
    QCOMPARE(back->lines.size(), s.lines.size());
    for (int i = 0; i < s.lines.size(); ++i) {
        QCOMPARE(back->lines[i].missing(), s.lines[i].missing());
        // Only the words the file holds: four with two guides, eight with four.
        for (int k = 0; k < (s.fourGuides() ? 8 : 4); ++k)
            QCOMPARE(back->lines[i].reading(k).value(), s.lines[i].reading(k).value());
    }
    // The rebuilt readings table has the same byte length as the one written.
    QCOMPARE(back->readingsTableBytes().size(), s.readingsTableBytes().size());
}

void CsvTest::formulaCellsStayText_data()
{
    // What a spreadsheet would take as a formula gets a leading "'"; numbers
    // stay numbers; the unit's padding is left out; the survey reads back as
    // it was.
    QTest::addColumn<QByteArray>("client");
    // client is the raw header field, eight bytes with blank padding; cell is what Python's csv
    // reader returns for it.
    QTest::addColumn<QString>("cell");
    QTest::newRow("=") << QByteArray("=1+1    ") << QStringLiteral("'=1+1");
    QTest::newRow("+") << QByteArray("+SUM(A1)") << QStringLiteral("'+SUM(A1)");
    QTest::newRow("-") << QByteArray("-2+3 X  ") << QStringLiteral("'-2+3 X");
    QTest::newRow("@") << QByteArray("@cmd    ") << QStringLiteral("'@cmd");
    // A leading tab or carriage return gets the quote too.
    QTest::newRow("tab") << QByteArray("\t=1     ") << QStringLiteral("'\t=1");
    QTest::newRow("carriage return") << QByteArray("\r=1     ") << QStringLiteral("'\r=1");
    // The survey reads back unchanged below, so the reader takes off exactly the one added "'" and
    // "''x" returns as "'x".
    QTest::newRow("' itself") << QByteArray("'x      ") << QStringLiteral("''x");
    // A cell that is a signed number stays bare, while "-2+3 X", not a number, is quoted.
    QTest::newRow("signed number") << QByteArray("-12     ") << QStringLiteral("-12");
    QTest::newRow("plus number") << QByteArray("+000    ") << QStringLiteral("+000");
    QTest::newRow("plain text") << QByteArray("ACME SP ") << QStringLiteral("ACME SP");
}

void CsvTest::formulaCellsStayText()
{
    QFETCH(QByteArray, client);
    QFETCH(QString, cell);
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const Survey s = makeSurvey({.client = client, .guides = "2", .missingLines = {0}});
    const QString path = m_dir->filePath(QStringLiteral("survey.csv"));
    QString error;
    QVERIFY2(writeSurveyCsv(s, path, &error), qPrintable(error));
    // Without python3 only the read-back below is checked.
    if (!python.isEmpty()) {
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QString::fromLatin1(pythonReader), path});
        QVERIFY(p.waitForFinished(60000));
        const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        QCOMPARE(doc[QStringLiteral("meta")].toObject()[QStringLiteral("client")].toString(), cell);
        // The readings are numbers as before, negative ones included.
        const QJsonArray row = doc[QStringLiteral("rows")].toArray()[2].toArray();
        QCOMPARE(row[1].toString(), QString::number(s.lines[1].reading(0).value()));
    }
    const auto back = readSurveyCsv(path, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->header.fields, s.header.fields);
}

void CsvTest::badFilesAreNamedWithTheirLine_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("expected");
    QTest::newRow("quote that does not end") << QByteArray("# site,NORTHDAM") << QByteArray("# site,\"NORTH") << "line 2:";
    QTest::newRow("header row") << QByteArray("depth_m,") << QByteArray("depth,") << "line 15:";
    QTest::newRow("value too large") << QByteArray("\r\n50.5,") << QByteArray("\r\n50.5,40000,") << "line 16:";
    QTest::newRow("depth not in the survey") << QByteArray("\r\n49.5,") << QByteArray("\r\n49.7,") << "line 17:";
    // The match ends the first data row, whose missing flag becomes "x".
    QTest::newRow("missing flag") << QByteArray(",0\r\n49.5,") << QByteArray(",x\r\n49.5,") << "line 16:";
    QTest::newRow("unknown name") << QByteArray("# block,") << QByteArray("# blocks,") << "line 11:";
}

void CsvTest::badFilesAreNamedWithTheirLine()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, expected);
    QByteArray csv = surveyCsv(makeSurvey());
    // The pattern must be in the file as written, so a row whose text no longer matches fails
    // here.
    QVERIFY(csv.contains(from));
    csv.replace(csv.indexOf(from), from.size(), to);
    const QString path = m_dir->filePath(QStringLiteral("bad.csv"));
    overwrite(path, csv);
    QString error;
    QVERIFY(!readSurveyCsv(path, &error));
    // The message starts with the native path, ": " and the line number.
    QVERIFY2(error.startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ") + expected), qPrintable(error));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication; the moc include is needed because
// CsvTest, with Q_OBJECT, is declared in this .cpp file.
QTEST_GUILESS_MAIN(CsvTest)
#include "tst_csv.moc"
