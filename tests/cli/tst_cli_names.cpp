// What an archive holds may be any byte: `survey ID` and `tube ID` show
// control characters (newlines, ESC sequences) in stored names escaped, as
// `surveys` and `import` do, so that a name cannot drive the terminal.

#include "archiveresults.h"
#include "clirun.h"

#include "../archive/surveymaker.h"

#include "archive/archive.h"
#include "archive/surveystore.h"

class CliNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void storedNamesEscaped();
};

void CliNamesTest::storedNamesEscaped()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.sqlite"));
    qint64 id = 0;
    {
        Archive a;
        ARCHIVE_VERIFY(a.open(path));
        Survey s = makeSurvey({.client = "A\x1b[2J\nB ", .missingLines = {3}});
        s.lines[3].missingWhy = QStringLiteral("the unit said \x1b[1mnothing");
        s.port = QStringLiteral("COM\x1b[31m");
        // (A newline cannot be kept in a path: the archive keeps them one a line.)
        s.files = {QStringLiteral("/data/new\rline\t/x-dat.dat"), QStringLiteral("/data/\x1b]0;title\x07/x-num.dat")};
        const auto stored = SurveyStore(a).store(s);
        ARCHIVE_VERIFY(stored);
        id = stored->id;
    }
    for (const char *command : {"survey", "tube"}) {
        const CliResult r = runCli({QStringLiteral("--archive"), path, QLatin1String(command), QString::number(id)});
        QVERIFY2(r.status == 0, qPrintable(r.describe()));
        for (char c : r.out)
            QVERIFY2(c == '\n' || uchar(c) >= 0x20, qPrintable(QStringLiteral("%1: byte %2 in\n%3")
                                                              .arg(QLatin1String(command))
                                                              .arg(int(uchar(c)))
                                                              .arg(QString::fromUtf8(r.out))));
        QVERIFY2(r.out.contains("A?[2J?B"), r.out.constData());
        if (QByteArray(command) == "survey") {
            QVERIFY2(r.out.contains("File: /data/new\\rline\\t/x-dat.dat\n"), r.out.constData());
            QVERIFY2(r.out.contains("File: /data/\\x1b]0;title\\x07/x-num.dat\n"), r.out.constData());
            QVERIFY2(r.out.contains("Port: COM\\x1b[31m\n"), r.out.constData());
            QVERIFY2(r.out.contains("the unit said ?[1mnothing\n"), r.out.constData());
        }
    }
}

QTEST_GUILESS_MAIN(CliNamesTest)
#include "tst_cli_names.moc"
