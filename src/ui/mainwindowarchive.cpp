// The main window's survey archive: opened when first needed, and every
// download kept in it.
#include "mainwindow.h"

#include "guioperator.h"
#include "resultpanel.h"
#include "statusline.h"
#include "surveyswindow.h"

#include "archive/archive.h"
#include "archive/tubestore.h"
#include "form/downloadform.h"
#include "form/manager.h"
#include "keep/keepdownload.h"
#include "survey/tubecheck.h"

Archive &MainWindow::archive()
{
    if (!m_archive)
        m_archive = std::make_unique<Archive>();
    if (!m_archive->isOpen())
        m_archive->open(m_archivePath.isEmpty() ? Archive::defaultPath() : m_archivePath);
    return *m_archive;
}

void MainWindow::downloadAndKeep()
{
    Manager &m = *m_manager;
    Outcome refused = Outcome::Done;
    const std::optional<DownloadRequest> request = downloadRequest(m, &refused);
    if (!request) {
        DownloadReport r;
        r.outcome = refused;
        reportDownload(r);
        return;
    }
    const KeptDownload kept = ::downloadAndKeep(
        m.unit, *request, [this]() -> Archive & { return archive(); }, [&m] { downloadStarted(m); });
    downloadFinished(m, kept.download);
    reportDownload(kept.download);
    showKept(kept);
}

void MainWindow::showKept(const KeptDownload &k)
{
    // The export files are written by now, whatever the archive did.
    if (!k.worthKeeping)
        return;
    // Read both ways in its tube: the checksums tell probe, reading and tube apart.
    if (k.archived && m_result->hasVerdict())
        if (const auto check = tubeCheckOf(archive(), k.archived->id, k.download.survey))
            m_result->setVerdict(tubeCheckVerdict(k.download.survey, *check));
    m_result->showKept(k);
    // The files of the tube's earlier survey went: where it remains.
    if (k.download.replaced.any())
        m_status->say(m_status->text() + QStringLiteral("; ") + k.replacedText());
    if (m_surveysWindow)
        m_surveysWindow->refresh();
}
