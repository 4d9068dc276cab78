// The published site: its pages opened in headless Chromium (what it
// rendered read back with --dump-dom, a screenshot that is not blank), the
// HTML checked by the Nu Html Checker, hostile names shown as text, safe file
// names; and the folder rules: a foreign folder left byte for byte, an
// earlier publish replaced whole, a publish that fails half-way leaving the
// previous site as it was.

#include "browser.h"
#include "survey/surveymaker.h"

#include "report/htmltext.h"
#include "report/sitewriter.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

namespace {

// The inputs for one tube's history. shearPerSurvey decides how far its state climbs across the
// six surveys.
struct Tube
{
    QByteArray client, site, tube;
    int shearPerSurvey = 0; // reading units a survey added on A above 12.5 m
    TubeSettings settings;
};

// This name must come out as escaped text in every page that shows it.
const QByteArray hostileClient = "<script>alert(1)</script>";

// A tube of six surveys a week apart whose shear zone at 12.5 m grows.
TubeHistory historyOf(const Tube &t, int *count)
{
    QList<TubeSurvey> surveys;
    for (int n = 0; n < 6; ++n) {
        // Each depth takes bentTube's readings, with channel 0 raised by shearPerSurvey × n at
        // depths down to 12.5 m. The 0.01 allows for depths that are not exact. Survey n = 0 is
        // unshifted, and n = 5 is shifted by five times the step.
        Survey s = makeSurvey("0300", "0", "2", [&](double depth) {
            std::array<int, 8> v = bentTube(depth);
            if (depth <= 12.5 + 0.01)
                v[0] += t.shearPerSurvey * n;
            return v;
        });
        using F = BlockHeader::Field;
        s.header.fields[size_t(F::client)] = t.client;
        s.header.fields[size_t(F::site)] = t.site;
        s.header.fields[size_t(F::tubeNo)] = t.tube;
        // Dates are seven days apart, written as ddMMyy. Survey n = 2 is 14 days after the first.
        s.header.fields[size_t(F::date)] = QDate(2024, 3, 1).addDays(7 * n).toString(QStringLiteral("ddMMyy")).toLatin1();
        surveys << TubeSurvey{n + 1, s, {}};
    }
    *count = int(surveys.size());
    return tubeHistory(surveys, t.settings);
}

// Three tubes: one in alarm under a hostile client name, one in alert, one normal.
QList<Tube> tubes()
{
    // Using the formula below, the sixth survey moves the top by 2.6 mm × shearPerSurvey. That
    // gives 260 mm for the first tube (past alarm at 15), 13 mm for the second (between alert 10
    // and alarm 15), and 2.6 mm for the third (normal). The names also carry markup characters, a
    // trailing space and a parent-folder step.
    TubeSettings levels;
    levels.probeConstant = 25000;
    levels.alert = 10;
    levels.alarm = 15;
    levels.interval = 7;
    // A shift of n reading units on every depth above 12.5 m moves the top
    // by 26 x n / 25000 x 500 mm a survey: 2.6 mm at the sixth for n = 1.
    return {{hostileClient, "SITE \"&'", "T 1", 100, levels},
            {"ACME SP ", "NORTHDAM", "I-07", 5, levels},
            {"ACME SP ", "NORTHDAM", "../x", 1, levels}};
}

// Rows and histories are kept in the same order, because publish's callback looks up a history by
// the row's index.
struct Site
{
    QList<TubeOverviewRow> rows;
    QList<TubeHistory> histories;
};

// Rows are built against a fixed "today", so the overdue count does not depend on when the test
// runs.
Site site(const QList<Tube> &list)
{
    Site s;
    QList<std::pair<TubeOverviewRow, TubeHistory>> both;
    for (const Tube &t : list) {
        int count = 0;
        const TubeHistory h = historyOf(t, &count);
        both.append({tubeOverviewRow(QString::fromLatin1(t.client), QString::fromLatin1(t.site),
                                     QString::fromLatin1(t.tube), count, h, QDate(2024, 4, 20)),
                     h});
    }
    for (const auto &[row, h] : both)
        s.rows << row;
    // Sorting reorders only the rows, so histories are matched back by tube name afterwards. This
    // needs unique tube names: a repeated name would append two histories and shift every index
    // after it.
    sortTubeOverview(s.rows);
    for (const TubeOverviewRow &r : s.rows)
        for (const auto &[row, h] : both)
            if (row.tube == r.tube)
                s.histories << h;
    return s;
}

// The archive name carries markup characters and the made time is fixed, so both can be found as
// escaped text in the overview. failAt names the row index whose history cannot be read; -1
// matches none.
SitePublish publish(const QString &dir, const Site &s, int failAt = -1)
{
    SiteInfo info;
    info.archiveName = QStringLiteral("surveys <&>.sqlite");
    info.made = QDateTime(QDate(2024, 4, 10), QTime(8, 0));
    // i is the index into the sorted rows. A nullopt with a reason in `why` stands for a history
    // that cannot be read.
    return publishSite(dir, info, s.rows, [&](qsizetype i, QString *why) -> std::optional<TubeHistory> {
        if (i == failAt) {
            *why = QStringLiteral("the archive went away");
            return std::nullopt;
        }
        return s.histories.at(i);
    });
}

// Every file under `dir` (hidden ones too) with a hash of its bytes.
QMap<QString, QByteArray> contents(const QString &dir)
{
    // Maps each path relative to `dir` to the SHA-1 of its bytes, or to "dir" when the entry
    // cannot be opened as a file. Two snapshots compare equal only if no file's bytes, name or
    // presence changed.
    QMap<QString, QByteArray> all;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        all.insert(QDir(dir).relativeFilePath(path),
                   f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1)
                                               : QByteArray("dir"));
    }
    return all;
}

// A file that cannot be opened reads as empty.
QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// initTestCase publishes one site into m_dir/site and the read-only tests share it. The folder
// tests use roots of their own, except the last slot, which republishes over the shared site.
// QTest runs the slots in the order they are declared.
class SiteTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pagesAreSelfContainedAndEscaped();
    void chromiumRendersTheOverview();
    void chromiumRendersATubePage();
    void screenshotIsNotBlank();
    void nuHtmlCheckerFindsNoError();
    void foreignFoldersAreLeftAsTheyAre_data();
    void foreignFoldersAreLeftAsTheyAre();
    void earlierPublishReplacedWhole();
    void failureHalfWayKeepsThePreviousSite();

private:
    QString tubePage(const QString &tube) const;
    QTemporaryDir m_dir;
    QString m_site;
    Site m_data;
};

void SiteTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_site = m_dir.filePath(QStringLiteral("site"));
    m_data = site(tubes());
    // sortTubeOverview puts the worst state first: alarm, alert, normal.
    QCOMPARE(m_data.rows.first().state.level, TubeState::Alarm);
    QCOMPARE(m_data.rows.at(1).state.level, TubeState::Alert);
    QCOMPARE(m_data.rows.at(2).state.level, TubeState::Normal);
    const SitePublish p = publish(m_site, m_data);
    QVERIFY2(p.outcome == SitePublish::Outcome::Done, qPrintable(p.message));
    // pages counts tube pages only; the overview is not among them.
    QCOMPARE(p.pages, 3);
}

// Builds the path from tubePageFileName of the row with that tube name, or returns an empty string
// if no row has it.
QString SiteTest::tubePage(const QString &tube) const
{
    for (const TubeOverviewRow &r : m_data.rows)
        if (r.tube == tube)
            return QDir(m_site).filePath(tubePageFileName(r.client, r.site, r.tube));
    return {};
}

void SiteTest::pagesAreSelfContainedAndEscaped()
{
    const QStringList files = QDir(m_site).entryList(QDir::Files | QDir::Hidden);
    // Six files: the hidden mark, style.css, index.html and one page per tube. The hidden flag is
    // needed to list the mark.
    QCOMPARE(files.size(), 6); // mark, style, index, three tubes
    // Even tube names like "T 1" and "../x" must map to lowercase letters, digits and hyphens.
    static const QRegularExpression safe(QStringLiteral("^[a-z0-9-]+\\.html$"));
    int pages = 0;
    for (const QString &name : files) {
        if (name == QLatin1String(".marvolex-site") || name == QLatin1String("style.css"))
            continue;
        QVERIFY2(safe.match(name).hasMatch(), qPrintable(name));
        ++pages;
        const QByteArray page = bytes(QDir(m_site).filePath(name));
        // Nothing to run and nothing loaded from elsewhere.
        QVERIFY2(!page.contains("<script"), qPrintable(name));
        // Catches event-handler attributes such as " onload=" on any element.
        static const QRegularExpression handler(QStringLiteral("\\son[a-z]+="));
        QVERIFY2(!handler.match(QString::fromUtf8(page)).hasMatch(), qPrintable(name));
        QString rest = QString::fromUtf8(page);
        // The SVG namespace is removed first as the one URL allowed. Any http:, https:, src= or
        // "//" left after that fails the page; "//" also catches protocol-relative links.
        rest.remove(QStringLiteral("http://www.w3.org/2000/svg"));
        QVERIFY2(!rest.contains(QStringLiteral("http:")) && !rest.contains(QStringLiteral("https:"))
                     && !rest.contains(QStringLiteral("src=")) && !rest.contains(QStringLiteral("//")),
                 qPrintable(name));
        // Each page either shows the hostile client escaped or does not mention it at all, as on
        // the other tubes' pages.
        QVERIFY(page.contains("&lt;script&gt;alert(1)&lt;/script&gt;") || !page.contains("alert(1)"));
    }
    QCOMPARE(pages, 4);
    const QByteArray css = bytes(QDir(m_site).filePath(QStringLiteral("style.css")));
    // A stylesheet with no url() or @import loads nothing further.
    QVERIFY(!css.contains("url(") && !css.contains("@import"));
    // The tube named "../x" has its page in the site's folder.
    QVERIFY(QFileInfo(tubePage(QStringLiteral("../x"))).dir() == QDir(m_site));
}

void SiteTest::chromiumRendersTheOverview()
{
    // A missing Chromium fails the test rather than skipping it.
    QVERIFY2(!browser::chromium().isEmpty(), "chromium is not installed (scripts/setup installs it)");
    const browser::Run r = browser::dumpDom(QDir(m_site).filePath(QStringLiteral("index.html")));
    QVERIFY2(r.finished && r.status == 0, r.err.constData());
    const QString dom = QString::fromUtf8(r.out);
    // The hostile client is text in a cell: no script element came of it.
    QVERIFY2(dom.contains(QStringLiteral("<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>")), qPrintable(dom));
    QCOMPARE(dom.count(QStringLiteral("<script")), 0);
    // The serialised DOM writes "&" as &amp; but keeps the quote and apostrophe in text as they
    // are.
    QVERIFY(dom.contains(QStringLiteral("SITE \"&amp;'")));
    // Worst first, each state in its cell, each tube linking to its page.
    const qsizetype alarm = dom.indexOf(QStringLiteral("<td class=\"state-alarm\">alarm</td>"));
    const qsizetype alert = dom.indexOf(QStringLiteral("<td class=\"state-alert\">alert</td>"));
    const qsizetype normal = dom.indexOf(QStringLiteral("<td class=\"state-normal\">normal</td>"));
    // alarm > 0 also proves the alarm cell exists at all, since indexOf returns -1 when it is
    // missing.
    QVERIFY2(alarm > 0 && alert > alarm && normal > alert, qPrintable(dom));
    // Each link's href is the page's bare file name, and its text is the tube name escaped by
    // htmlText.
    for (const QString &tube : {QStringLiteral("T 1"), QStringLiteral("I-07"), QStringLiteral("../x")})
        QVERIFY2(dom.contains(QStringLiteral("<a href=\"%1\">%2</a>")
                                  .arg(QFileInfo(tubePage(tube)).fileName(), htmlText(tube))),
                 qPrintable(tube));
    // All three are overdue because the fixed today lies 15 days after each newest survey, beyond
    // the 7-day interval.
    QVERIFY(dom.contains(QStringLiteral("3 tubes: 1 in alarm, 1 in alert, 3 overdue.")));
    QVERIFY(dom.contains(QStringLiteral("surveys &lt;&amp;&gt;.sqlite")));
    QVERIFY(dom.contains(QStringLiteral("10/04/2024 08:00")));
}

void SiteTest::chromiumRendersATubePage()
{
    const browser::Run r = browser::dumpDom(tubePage(QStringLiteral("I-07")));
    QVERIFY2(r.finished && r.status == 0, r.err.constData());
    const QString dom = QString::fromUtf8(r.out);
    // After sorting, row 1 is the tube in alert, I-07.
    const TubeOverviewRow &row = m_data.rows.at(1);
    QVERIFY2(dom.contains(QStringLiteral("<p class=\"state state-alert\">%1</p>").arg(row.state.text)), qPrintable(dom));
    // The levels, as lines on the resultant profile and the time history.
    QCOMPARE(dom.count(QStringLiteral(">alert 10.0 mm</text>")), 2);
    QCOMPARE(dom.count(QStringLiteral(">alarm 15.0 mm</text>")), 2);
    QCOMPARE(dom.count(QStringLiteral("<svg")), 4);
    // The newest survey bold in the profiles and in the table.
    QCOMPARE(dom.count(QStringLiteral("stroke-width=\"2.6\"")), 3);
    QVERIFY(dom.contains(QStringLiteral("<tr class=\"newest\"><td>6</td>")));
    for (const char *setting : {"<dt>k</dt><dd>25000</dd>", "<dt>alert</dt><dd>10 mm</dd>", "<dt>interval</dt><dd>7 days</dd>"})
        QVERIFY2(dom.contains(QLatin1String(setting)), setting);
    QVERIFY(dom.contains(QStringLiteral("<a href=\"index.html\">All tubes</a>")));

    // The hostile tube's page: its name is text, in the title too.
    const browser::Run hostile = browser::dumpDom(tubePage(QStringLiteral("T 1")));
    QVERIFY(hostile.finished && hostile.status == 0);
    const QString page = QString::fromUtf8(hostile.out);
    QCOMPARE(page.count(QStringLiteral("<script")), 0);
    // The title carries the client and site as escaped text as well.
    QVERIFY(page.contains(QStringLiteral("<title>Tube &lt;script&gt;alert(1)&lt;/script&gt;, SITE \"&amp;'")));
}

void SiteTest::screenshotIsNotBlank()
{
    for (const QString &page : {QDir(m_site).filePath(QStringLiteral("index.html")), tubePage(QStringLiteral("I-07"))}) {
        const QString png = m_dir.filePath(QFileInfo(page).completeBaseName() + QStringLiteral(".png"));
        const browser::Run r = browser::screenshot(page, png);
        QVERIFY2(r.finished && r.status == 0, r.err.constData());
        const QImage shot(png);
        QVERIFY2(!shot.isNull(), qPrintable(png));
        // Ink on much of the page, and the states' colours.
        int dark = 0;
        QSet<QRgb> colours;
        // Sampling every second pixel both ways gives 640 × 500 = 320000 samples at the default
        // size. Over 2000 dark samples and over 8 colours are required.
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2) {
                const QRgb p = shot.pixel(x, y);
                dark += qGray(p) < 128;
                // Masking keeps the top four bits of each colour channel and drops alpha, so near
                // shades count as one colour.
                colours.insert(p & 0xF0F0F0);
            }
        QVERIFY2(dark > 2000, qPrintable(QStringLiteral("%1: %2 dark pixels").arg(page).arg(dark)));
        QVERIFY2(colours.size() > 8, qPrintable(page));
        // Setting MARVOLEX_SHOTS keeps a copy of each screenshot in that folder.
        if (const QString keep = qEnvironmentVariable("MARVOLEX_SHOTS"); !keep.isEmpty())
            QFile::copy(png, QDir(keep).filePath(QStringLiteral("site-") + QFileInfo(png).fileName()));
    }
}

void SiteTest::nuHtmlCheckerFindsNoError()
{
    // Without Java the test is skipped, but a missing vnu.jar fails it.
    if (browser::java().isEmpty())
        QSKIP("Java is missing: the Nu Html Checker cannot run");
    QVERIFY2(!browser::vnuJar().isEmpty(), "vnu.jar not found (scripts/setup installs the npm package vnu-jar)");
    QStringList pages;
    for (const QString &name : QDir(m_site).entryList({QStringLiteral("*.html")}, QDir::Files))
        pages << QDir(m_site).filePath(name);
    QCOMPARE(pages.size(), 4);
    const browser::Run r = browser::checkHtml(pages);
    // With --errors-only, exit status 0 means no errors were found; warnings are not reported.
    QVERIFY2(r.finished && r.status == 0, (r.out + r.err).constData());
}

void SiteTest::foreignFoldersAreLeftAsTheyAre_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a folder of other files") << "files";
    QTest::newRow("a folder holding only a hidden file") << "hidden";
    QTest::newRow("a file") << "file";
    QTest::newRow("a link to a folder") << "link";
}

// Each kind is made at root/www, and the whole root is snapshotted, so publish must change nothing
// inside the target or beside it.
void SiteTest::foreignFoldersAreLeftAsTheyAre()
{
    QFETCH(QString, what);
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("www"));
    if (what == QLatin1String("file")) {
        QFile f(dir);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not a folder") > 0);
    } else if (what == QLatin1String("link")) {
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("elsewhere"))));
        // Even a link to an empty folder is refused.
        QVERIFY(QFile::link(root.filePath(QStringLiteral("elsewhere")), dir));
    } else {
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/sub")));
        QFile f(dir + (what == QLatin1String("hidden") ? QStringLiteral("/.htaccess") : QStringLiteral("/sub/index.html")));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("someone else's") > 0);
    }
    const auto before = contents(root.path());
    const SitePublish p = publish(dir, m_data);
    QVERIFY(p.outcome == SitePublish::Outcome::Refused);
    QVERIFY2(p.message.contains(QDir::toNativeSeparators(dir)), qPrintable(p.message));
    QCOMPARE(contents(root.path()), before);
}

void SiteTest::earlierPublishReplacedWhole()
{
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("www"));
    // An empty folder is accepted as a target.
    QVERIFY(QDir().mkpath(dir)); // an empty folder takes a site
    QVERIFY(publish(dir, m_data).outcome == SitePublish::Outcome::Done);
    const QString hostilePage = QDir(dir).filePath(QFileInfo(tubePage(QStringLiteral("T 1"))).fileName());
    QVERIFY(QFileInfo::exists(hostilePage));

    // A folder a stopped publish left beside it is cleared by the next one.
    const QString leftover = root.filePath(QStringLiteral(".www.publish-Ab12Cd"));
    // This imitates the staging folder a stopped publish leaves behind, including the mark file.
    // The next publish must clear it.
    QVERIFY(QDir().mkpath(leftover));
    QFile mark(QDir(leftover).filePath(QStringLiteral(".marvolex-site")));
    QVERIFY(mark.open(QIODevice::WriteOnly));
    mark.close();

    // Only I-07 remains, so the new site has four files and the hostile tube's page must be gone.
    Site fewer = site(tubes().mid(1, 1));
    QVERIFY(publish(dir, fewer).outcome == SitePublish::Outcome::Done);
    QVERIFY(!QFileInfo::exists(hostilePage)); // the earlier site went whole
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 4);
    QVERIFY(!bytes(QDir(dir).filePath(QStringLiteral("index.html"))).contains("alert(1)"));
    // Nothing else beside it but the lock file of the publish.
    QStringList beside = QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The lock file may stay beside the site, but nothing else may.
    beside.removeAll(QStringLiteral(".www.publish-lock"));
    QCOMPARE(beside, QStringList{QStringLiteral("www")});
}

void SiteTest::failureHalfWayKeepsThePreviousSite()
{
    // Runs last, over the shared site. The first of two rows loads; the history of row 1 fails.
    const auto before = contents(m_site);
    const SitePublish p = publish(m_site, site(tubes().mid(0, 2)), 1);
    QVERIFY(p.outcome == SitePublish::Outcome::Failed);
    // The outcome message is the reason the callback gave.
    QCOMPARE(p.message, QStringLiteral("the archive went away"));
    QCOMPARE(contents(m_site), before);
    // No staging folder with a six-character suffix may be left beside the site.
    QStringList beside = QDir(m_dir.path()).entryList({QStringLiteral(".site.publish-??????")},
                                                      QDir::AllEntries | QDir::Hidden);
    QCOMPARE(beside, QStringList{});
}

QTEST_GUILESS_MAIN(SiteTest)
#include "tst_site.moc"
