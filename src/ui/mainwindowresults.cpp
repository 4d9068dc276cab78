// What the main window shows after an operation: the status line's
// sentence, and after a download the check's verdict and "Show survey".
#include "mainwindow.h"

#include "guioperator.h"
#include "resultpanel.h"
#include "statusline.h"
#include "surveyopener.h"

#include "archive/archive.h"
#include "archive/tubestore.h"
#include "core/filetarget.h"
#include "form/manager.h"
#include "download/download.h"
#include "link/qtserialport.h"


void MainWindow::report(Action action, Outcome outcome)
{
    // The facts are gathered at the moment of reporting, from the fields as they stand after the
    // operation.
    m_status->say(statusSentence(action, outcome, facts(action)));
}

void MainWindow::reportDownload(const DownloadReport &r)
{
    // A download also updates the result panel under Ok, not just the status line.
    m_status->say(downloadSentence(r, facts(Action::Download)));
    m_result->show(r);
}

void MainWindow::clearStaleVerdict()
{
    // While a download runs its block stays what it was.
    if (m_manager->running())
        return;
    // The panel is given the block number now in the box and decides from it whether the last
    // verdict stays.
    m_result->clearUnless(leadingNumber(m_manager->field(EditorField::downloadBlock)));
}

void MainWindow::showLastSurvey()
{
    if (!m_result->lastSurvey())
        return;
    Archive &a = archive();
    // archive() tries to open once more; if it still is not open, the view gets null instead of
    // the archive.
    openSurveyView(*m_result->lastSurvey(), a.isOpen() ? &a : nullptr, m_result->lastSurveyId(), this);
}

StatusFacts MainWindow::facts(Action action)
{
    const Manager &m = *m_manager;
    StatusFacts f;
    // A download is reported with the download block box; every other action uses the header block
    // box.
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
