// What the main window shows after an operation: the status line's
// sentence, and after a download the check's verdict and "Show survey".
#include "mainwindow.h"

#include "guioperator.h"
#include "statusline.h"
#include "surveyopener.h"

#include "archive/archive.h"
#include "core/filetarget.h"
#include "form/manager.h"
#include "download/download.h"
#include "link/qtserialport.h"
#include "survey/quality.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

void MainWindow::report(Action action, Outcome outcome)
{
    m_status->say(statusSentence(action, outcome, facts(action)));
}

void MainWindow::reportDownload(const DownloadReport &r)
{
    m_status->say(downloadSentence(r, facts(Action::Download)));
    // A download that read nothing of the block leaves no survey to show.
    const bool readSome = std::any_of(r.survey.headerLines.begin(), r.survey.headerLines.end(),
                                      [](const QByteArray &l) { return !l.isEmpty(); });
    if (!readSome) {
        m_lastSurvey.reset();
        m_downloadVerdict->clear();
        m_showSurvey->hide();
        return;
    }
    m_lastSurvey = std::make_unique<Survey>(r.survey);
    m_lastSurveyId = 0; // until the archive has kept it
    m_downloadVerdict->setText(verdict(*m_lastSurvey, checkSurvey(*m_lastSurvey)));
    m_showSurvey->show();
    // On a small screen the page scrolls: the result is brought into view.
    if (auto *page = qobject_cast<QScrollArea *>(m_pages[1])) {
        page->ensureWidgetVisible(m_downloadVerdict, 0, 4);
        page->ensureWidgetVisible(m_showSurvey, 0, 4);
    }
}

void MainWindow::clearStaleVerdict()
{
    // Another block number: the verdict and "Show survey" of the block
    // downloaded before no longer answer to what the tab shows.
    if (!m_lastSurvey || m_manager->running())
        return;
    if (leadingNumber(m_manager->field(EditorField::downloadBlock)) == m_lastSurvey->block)
        return;
    m_lastSurvey.reset();
    m_lastSurveyId = 0;
    m_downloadVerdict->clear();
    m_showSurvey->hide();
}

void MainWindow::showLastSurvey()
{
    if (!m_lastSurvey)
        return;
    Archive &a = archive();
    openSurveyView(*m_lastSurvey, a.isOpen() ? &a : nullptr, m_lastSurveyId, this);
}

StatusFacts MainWindow::facts(Action action)
{
    const Manager &m = *m_manager;
    StatusFacts f;
    const EditorField blockBox = action == Action::Download ? EditorField::downloadBlock : EditorField::block;
    f.block = leadingNumber(m.field(blockBox));
    f.option = QStringLiteral("Com %1").arg(m.unit.portNumber);
    f.device = nativePath(m_port->deviceFor(m.unit.portNumber));
    f.clock = QStringLiteral("%1/%2/%3 %4:%5:%6")
                  .arg(m.field(EditorField::clockDay), m.field(EditorField::clockMonth), m.field(EditorField::clockYear),
                       m.field(EditorField::clockHour), m.field(EditorField::clockMinute), m.field(EditorField::clockSecond));
    f.delay = m.field(EditorField::delay);
    f.folder = nativePath(m.downloadFolder);
    f.lastAlert = m_operator->takeLastAlert();
    f.failure = m.unit.lastFailure();
    return f;
}
