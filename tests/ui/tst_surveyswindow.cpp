// The "Surveys" window with real widgets on an archive of its own: the grid,
// the filter, the header of the survey selected and every action.

#include "archiveresults.h"
#include "modal.h"
#include "recordingoperator.h"

#include "../archive/surveymaker.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"
#include "survey/quality.h"
#include "survey/csv.h"
#include "ui/mainwindow.h"
#include "ui/surveyswindow.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class SurveysWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void gridNewestFirstAndFilterAsTyped();
    void selectingShowsTheHeader();
    void datesAndDepthsWrittenOneWay();
    void exportFilesByteForByte();
    void exportCsv();
    void deleteAsksFirst();
    void setAsBaseline();
    void showSurveyOnlyWhenSomeoneListens();
    void mainWindowOpensItOrNamesTheBadFile();
    void escapeCloses();

private:
    template<typename T = QWidget>
    T *child(const char *name) const
    {
        T *w = m_window->findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning("no %s", name);
        return w;
    }
    QAbstractItemModel *model() const { return child<QTableView>("surveysGrid")->model(); }
    qint64 idAt(int row) const { return model()->index(row, 0).data().toLongLong(); }
    void select(qint64 id) { QVERIFY(m_window->selectId(id)); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Archive> m_archive;
    RecordingOperator m_op;
    SurveysWindow *m_window = nullptr;
    QList<qint64> m_ids; // ACME 13/05/24, GEO LAB 01/01/25, ACME SLOPE 31/12/24
    QList<Survey> m_surveys;
};

void SurveysWindowTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_archive = std::make_unique<Archive>();
    ARCHIVE_VERIFY(m_archive->open(m_dir->filePath(QStringLiteral("surveys.sqlite"))));
    m_ids.clear();
    m_surveys = {
        makeSurvey({.seed = 1}),
        makeSurvey({.client = "GEO LAB ", .site = "PIER 12 ", .tube = "T 12", .guides = "2", .date = "010125", .seed = 2}),
        makeSurvey({.site = "SLOPE  B", .tube = "B-3 ", .step = "0", .date = "311224", .seed = 3, .missingLines = {2}}),
    };
    for (const Survey &s : m_surveys)
        m_ids << SurveyStore(*m_archive).store(s)->id;
    m_op.clear();
    m_window = new SurveysWindow(*m_archive, m_op);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void SurveysWindowTest::cleanup()
{
    delete m_window;
    m_window = nullptr;
    m_archive.reset();
}

void SurveysWindowTest::gridNewestFirstAndFilterAsTyped()
{
    QCOMPARE(model()->rowCount(), 3);
    QCOMPARE((QList<qint64>{idAt(0), idAt(1), idAt(2)}), (QList<qint64>{m_ids[1], m_ids[2], m_ids[0]}));
    QCOMPARE(model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Client"));
    QCOMPARE(model()->index(1, 12).data().toString(), QStringLiteral("incomplete"));
    QCOMPARE(model()->index(1, 11).data().toString(), QStringLiteral("100/101"));
    // The downloads and the check's verdict per survey, in columns of their own.
    const int base = SurveyStore::listColumns().size();
    QCOMPARE(model()->headerData(base + 1, Qt::Horizontal).toString(), QStringLiteral("Downloads"));
    QCOMPARE(model()->headerData(base + 2, Qt::Horizontal).toString(), QStringLiteral("Check"));
    QCOMPARE(model()->index(0, base + 1).data().toInt(), 1);
    auto checkText = [](const Survey &s) {
        const int n = faultCount(checkSurvey(s));
        return n == 0 ? QStringLiteral("no flags") : n == 1 ? QStringLiteral("1 flag") : QStringLiteral("%1 flags").arg(n);
    };
    QCOMPARE(model()->index(0, base + 2).data().toString(), checkText(m_surveys[1]));
    QCOMPARE(model()->index(1, base + 2).data().toString(), checkText(m_surveys[2]));
    QVERIFY(faultCount(checkSurvey(m_surveys[2])) > 0); // its missing line at least
    SurveyStore(*m_archive).store(m_surveys[1]); // downloaded again
    m_window->refresh();
    QCOMPARE(model()->index(0, base + 1).data().toInt(), 2);
    QCOMPARE(model()->index(0, 12).data().toString(), QString());

    auto *filter = child<QLineEdit>("surveysFilter");
    QTest::keyClicks(filter, QStringLiteral("slo"));
    QCOMPARE(model()->rowCount(), 1);
    QCOMPARE(idAt(0), m_ids[2]);
    filter->clear();
    QTest::keyClicks(filter, QStringLiteral("acme"));
    QCOMPARE(model()->rowCount(), 2);
    QTest::keyClicks(filter, QStringLiteral("x"));
    QCOMPARE(model()->rowCount(), 0);
    QVERIFY(!child<QPushButton>("exportFilesButton")->isEnabled());
}

void SurveysWindowTest::datesAndDepthsWrittenOneWay()
{
    // The download time and the depth as every window writes them; the
    // survey's own date and time as its header gives them.
    QCOMPARE(idAt(2), m_ids[0]); // ACME, 13/05/24, 50.5 m
    const QDateTime downloaded = m_surveys[0].downloadedUtc.toLocalTime();
    const QStringList columns = SurveyStore::listColumns();
    auto at = [&](const QString &column) {
        return model()->index(2, int(columns.indexOf(column))).data().toString();
    };
    QCOMPARE(at(QStringLiteral("Survey date")), QStringLiteral("13/05/24"));
    QCOMPARE(at(QStringLiteral("Survey time")), QStringLiteral("10:15:00"));
    QCOMPARE(at(QStringLiteral("Downloaded")), downloaded.toString(QStringLiteral("dd/MM/yy hh:mm")));
    QCOMPARE(at(QStringLiteral("Depth (m)")), QStringLiteral("50.5"));
    QCOMPARE(at(QStringLiteral("Step (m)")), QStringLiteral("1"));
    // The summary below the grid writes the download the same way.
    select(m_ids[0]);
    const QString text = child<QPlainTextEdit>("surveyHeader")->toPlainText();
    const QString line = QStringLiteral("Downloaded: %1 (01/12/26 09:30 UTC)")
                             .arg(downloaded.toString(QStringLiteral("dd/MM/yy hh:mm")));
    QVERIFY2(text.contains(line), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("2026-")), qPrintable(text));
}

void SurveysWindowTest::selectingShowsTheHeader()
{
    QVERIFY(child<QPlainTextEdit>("surveyHeader")->toPlainText().isEmpty());
    QTest::mouseClick(child<QTableView>("surveysGrid")->viewport(), Qt::LeftButton, {},
                      child<QTableView>("surveysGrid")->visualRect(model()->index(0, 1)).center());
    QCOMPARE(m_window->selectedId(), m_ids[1]);
    const QString header = child<QPlainTextEdit>("surveyHeader")->toPlainText();
    // The program's own captions, not the export file's raw lines.
    QVERIFY2(header.startsWith(QStringLiteral("Client: GEO LAB\n")), qPrintable(header));
    QVERIFY2(header.contains(QStringLiteral("\nDate: 01/01/25\n")), qPrintable(header));
    QVERIFY2(!header.contains(QStringLiteral("Cliente: ;")), qPrintable(header));
    QVERIFY2(header.contains(QStringLiteral("\nBlock 02: 51 lines")), qPrintable(header));
    QVERIFY(header.contains(QStringLiteral("Lines read: 51 of 51")));
    select(m_ids[2]);
    QVERIFY(child<QPlainTextEdit>("surveyHeader")->toPlainText().contains(QStringLiteral("Missing at 49.5 m")));
}

void SurveysWindowTest::exportFilesByteForByte()
{
    const QString folder = m_dir->filePath(QStringLiteral("again"));
    QVERIFY(QDir().mkpath(folder));
    m_window->chooseFolder = [&] { return folder; };
    select(m_ids[2]);
    QTest::mouseClick(child<QPushButton>("exportFilesButton"), Qt::LeftButton);
    const Survey &s = m_surveys[2];
    QCOMPARE(bytesOf(QDir(folder).filePath(s.stem() + QStringLiteral("dat.dat"))), s.surveyHeaderBytes());
    QCOMPARE(bytesOf(QDir(folder).filePath(QStringLiteral("datiram.dat"))), s.workingFileBytes());
    QCOMPARE(bytesOf(QDir(folder).filePath(s.stem() + QStringLiteral("num.dat"))), s.readingsTableBytes());
    QVERIFY(m_op.alerts.isEmpty());

    // A folder that is gone: the message names it.
    m_window->chooseFolder = [&] { return m_dir->filePath(QStringLiteral("gone")); };
    QTest::mouseClick(child<QPushButton>("exportFilesButton"), Qt::LeftButton);
    QCOMPARE(m_op.alerts.size(), 1);
    QVERIFY2(m_op.alerts[0].contains(QStringLiteral("gone")), qPrintable(m_op.alerts[0]));
    // Cancel writes nothing.
    m_window->chooseFolder = [] { return QString(); };
    QTest::mouseClick(child<QPushButton>("exportFilesButton"), Qt::LeftButton);
    QCOMPARE(m_op.alerts.size(), 1);
}

void SurveysWindowTest::exportCsv()
{
    QString suggested;
    const QString path = m_dir->filePath(QStringLiteral("one.csv"));
    m_window->chooseCsvFile = [&](const QString &name) {
        suggested = name;
        return path;
    };
    select(m_ids[0]);
    QTest::mouseClick(child<QPushButton>("exportCsvButton"), Qt::LeftButton);
    QCOMPARE(suggested, m_surveys[0].stem().chopped(1) + QStringLiteral(".csv")); // no "-" before ".csv"
    QCOMPARE(bytesOf(path), surveyCsv(m_surveys[0]));
}

void SurveysWindowTest::deleteAsksFirst()
{
    select(m_ids[0]);
    QStringList asked;
    {
        ModalAnswerer no(QMessageBox::Cancel);
        no.onBox = [&] {
            // Over the Surveys window, Cancel the default.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QCOMPARE(box->parentWidget(), m_window);
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
        };
        QTest::mouseClick(child<QPushButton>("deleteSurveyButton"), Qt::LeftButton);
        asked = no.texts;
    }
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0], QStringLiteral("Delete survey %1 (ACME SP NORTHDAM I-07) from the archive? Its export "
                                      "files are not touched.")
                           .arg(m_ids[0]));
    QCOMPARE(SurveyStore(*m_archive).count().value_or(-1), 3);
    QCOMPARE(model()->rowCount(), 3);

    ModalAnswerer yes(QMessageBox::Ok);
    QTest::mouseClick(child<QPushButton>("deleteSurveyButton"), Qt::LeftButton);
    QCOMPARE(yes.texts.size(), 1);
    QCOMPARE(SurveyStore(*m_archive).count().value_or(-1), 2);
    QCOMPARE(model()->rowCount(), 2);
    QVERIFY(!SurveyStore(*m_archive).load(m_ids[0]));
}

void SurveysWindowTest::setAsBaseline()
{
    select(m_ids[2]);
    QTest::mouseClick(child<QPushButton>("setBaselineButton"), Qt::LeftButton);
    QCOMPARE(TubeSettingsStore(*m_archive).baselineFor(TubeKey::of(m_surveys[2])).value(), m_ids[2]);
    QCOMPARE(m_window->selectedId(), m_ids[2]);
    // "Baseline" is a column of its own, beside the downloads and the check.
    const int base = SurveyStore::listColumns().size();
    QCOMPARE(model()->headerData(base, Qt::Horizontal).toString(), QStringLiteral("Baseline"));
    QCOMPARE(model()->index(1, base).data().toString(), QStringLiteral("baseline"));
    QCOMPARE(model()->index(0, base).data().toString(), QString());
    QCOMPARE(model()->index(1, 12).data().toString(), QStringLiteral("incomplete"));
}

void SurveysWindowTest::showSurveyOnlyWhenSomeoneListens()
{
    auto *show = child<QPushButton>("showSurveyButton");
    select(m_ids[1]);
    QVERIFY(!show->isEnabled());
    QSignalSpy spy(m_window, &SurveysWindow::showSurveyRequested);
    QList<qint64> shown;
    connect(m_window, &SurveysWindow::showSurveyRequested, this, [&](qint64 id) { shown << id; });
    select(m_ids[0]);
    QVERIFY(show->isEnabled());
    QTest::mouseClick(show, Qt::LeftButton);
    QCOMPARE(shown, QList<qint64>{m_ids[0]});
}

void SurveysWindowTest::mainWindowOpensItOrNamesTheBadFile()
{
    cleanup();
    MainWindow::Options o;
    o.headerFilePath = m_dir->filePath(QStringLiteral("intestazione"));
    o.archivePath = m_dir->filePath(QStringLiteral("surveys.sqlite"));
    {
        MainWindow w(o);
        w.show();
        auto *button = w.findChild<QPushButton *>(QStringLiteral("CommandSurveys"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Surveys"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(w.surveysWindow() && w.surveysWindow()->isVisible());
        QCOMPARE(w.surveysWindow()->findChild<QTableView *>()->model()->rowCount(), 3);
    }
    const QString notAnArchive = m_dir->filePath(QStringLiteral("notes.txt"));
    QFile f(notAnArchive);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("field notes, not an archive\n");
    f.close();
    o.archivePath = notAnArchive;
    MainWindow w(o);
    w.show();
    ModalAnswerer answerer;
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("CommandSurveys")), Qt::LeftButton);
    QTRY_COMPARE(answerer.texts.size(), 1);
    QVERIFY2(answerer.texts[0].contains(QDir::toNativeSeparators(notAnArchive)), qPrintable(answerer.texts[0]));
    QVERIFY(!w.surveysWindow());
    QCOMPARE(bytesOf(notAnArchive), QByteArray("field notes, not an archive\n"));
}

void SurveysWindowTest::escapeCloses()
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // From the grid and from the filter box alike.
    QTest::keyClick(m_window->findChild<QWidget *>(QStringLiteral("surveysGrid")), Qt::Key_Escape);
    QTRY_VERIFY(!m_window->isVisible());
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QTest::keyClick(m_window->findChild<QWidget *>(QStringLiteral("surveysFilter")), Qt::Key_Escape);
    QTRY_VERIFY(!m_window->isVisible());
}

QTEST_MAIN(SurveysWindowTest)
#include "tst_surveyswindow.moc"
