// The main window's survey archive: opened when first needed, and every
// download kept in it.
#include "mainwindow.h"

#include "guioperator.h"
#include "statusline.h"
#include "surveyswindow.h"

#include "archive/archive.h"
#include "archive/archivedownload.h"
#include "download/download.h"

#include <QLabel>

Archive &MainWindow::archive()
{
    if (!m_archive)
        m_archive = std::make_unique<Archive>();
    if (!m_archive->isOpen())
        m_archive->open(m_archivePath.isEmpty() ? Archive::defaultPath() : m_archivePath);
    return *m_archive;
}

void MainWindow::keepDownload(const DownloadReport &r)
{
    // The export files are written by now, whatever the archive does.
    if (!worthArchiving(r.survey))
        return;
    if (const auto id = archiveDownload(archive(), r.survey, *m_operator)) {
        m_lastSurveyId = id->id;
        // The tube's state, when its engineer has set a baseline and a level.
        const QString tube = tubeVerdict(archive(), id->id);
        if (!tube.isEmpty() && !m_downloadVerdict->text().isEmpty())
            m_downloadVerdict->setText(m_downloadVerdict->text() + QStringLiteral("; ") + tube);
    }
    // The files of the tube's earlier survey went: where it remains.
    if (r.replaced.any()) {
        const QString text = replacedText(r.replaced, keepReplaced(archive(), r.replaced));
        m_status->say(m_status->text() + QStringLiteral("; ") + text);
        if (m_lastSurvey)
            m_downloadVerdict->setText(m_downloadVerdict->text() + u'\n' + text);
    }
    if (m_surveysWindow)
        m_surveysWindow->refresh();
}
