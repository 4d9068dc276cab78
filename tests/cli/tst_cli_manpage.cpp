// The manual page and marvolex-cli --help list the same commands and options,
// in the same order, with the same arguments: the help comes from the command
// table, the page is written by hand, and neither may drift from the other.

#include "clirun.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// A request line of the page as it reads: ".BI write-clock \" YYMMDDhhmmss\\fR|\\fPnow\""
// gives "write-clock YYMMDDhhmmss|now" (the arguments of .B, .BI and .BR run
// together, font changes and escapes dropped).
QString pageText(const QString &request)
{
    const QString args = request.section(u' ', 1);
    QString text;
    bool quoted = false;
    for (QChar c : args) {
        if (c == u'"')
            quoted = !quoted;
        else if (c != u' ' || quoted)
            text += c;
    }
    text.remove(QRegularExpression(QStringLiteral(R"(\\f[RPIB])")));
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    return text;
}

// The tags of the page's section `title`: the line after each .TP.
QStringList pageTags(const QString &page, const QString &title)
{
    QStringList tags;
    bool inSection = false;
    bool tagNext = false;
    for (const QString &line : page.split(u'\n')) {
        if (line.startsWith(QStringLiteral(".SH "))) {
            inSection = line.mid(4).trimmed() == title;
            continue;
        }
        if (!inSection)
            continue;
        if (tagNext)
            tags << pageText(line);
        tagNext = line == QStringLiteral(".TP");
    }
    return tags;
}

// The entries of the help's section starting with `heading`: the lines set in
// by two blanks, up to where the entry's own text begins (two blanks or more).
QStringList helpEntries(const QString &help, const QString &heading)
{
    QStringList entries;
    bool inSection = false;
    for (const QString &line : help.split(u'\n')) {
        if (!inSection) {
            inSection = line.startsWith(heading);
            continue;
        }
        if (line.isEmpty())
            break;
        if (line.startsWith(QStringLiteral("  ")) && line.at(2) != u' ')
            entries << line.mid(2).section(QRegularExpression(QStringLiteral(" {2,}")), 0, 0);
    }
    return entries;
}

} // namespace

class CliManPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageFollowsHelp_data();
    void pageFollowsHelp();

private:
    QString m_page;
    QString m_help;
};

void CliManPageTest::initTestCase()
{
    m_page = QString::fromUtf8(fileBytes(QStringLiteral(MARVOLEX_CLI_MAN_PAGE)));
    QVERIFY2(!m_page.isEmpty(), MARVOLEX_CLI_MAN_PAGE " cannot be read");
    const CliResult r = runCli({"--help"});
    QVERIFY2(r.status == 0, qPrintable(r.describe()));
    m_help = QString::fromLocal8Bit(r.out);
}

void CliManPageTest::pageFollowsHelp_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("sample"); // one entry the help has, as the page should spell it
    QTest::newRow("commands") << "COMMANDS" << "Commands:" << "write-clock YYMMDDhhmmss|now";
    QTest::newRow("options") << "OPTIONS" << "Options" << "-y, --yes";
}

void CliManPageTest::pageFollowsHelp()
{
    QFETCH(QString, section);
    QFETCH(QString, heading);
    QFETCH(QString, sample);

    const QStringList fromHelp = helpEntries(m_help, heading);
    const QStringList fromPage = pageTags(m_page, section);
    // Both read as lists at all: a parse that finds nothing compares equal too.
    QVERIFY2(fromHelp.contains(sample), qPrintable(fromHelp.join(u'|')));
    QCOMPARE(fromPage, fromHelp);
}

QTEST_GUILESS_MAIN(CliManPageTest)
#include "tst_cli_manpage.moc"
