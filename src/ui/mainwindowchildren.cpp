// The main window's child windows: each made when first opened, then
// brought forward.
#include "mainwindow.h"

#include "aboutwindow.h"
#include "folderwindow.h"
#include "guioperator.h"
#include "helpwindow.h"
#include "remembered.h"
#include "screenfit.h"
#include "statusline.h"
#include "surveyopener.h"
#include "surveyswindow.h"

#include "archive/archive.h"
#include "core/filetarget.h"
#include "form/manager.h"

#include <QUrl>

namespace {

const char *const manualUrl = "https://www.marvolex.example/manuals/MARVOLEXmanuale.pdf";

} // namespace

// The folder window is made once with the current download folder.
void MainWindow::openFolderWindow()
{
    if (!m_folderWindow) {
        m_folderWindow = new FolderWindow(this, m_manager->downloadFolder);
        // A new window matches the running state, as updateEnabled would set it.
        m_folderWindow->setEnabled(!m_manager->running());
        // Choosing a folder enables Ok and remembers the folder for the next run.
        connect(m_folderWindow, &FolderWindow::chosen, this, [this](const QString &folder) {
            m_manager->downloadFolder = folder;
            m_manager->setDownloadEnabled(true);
            m_remembered.setDownloadFolder(folder);
            showDownloadFolder();
            m_status->say(QStringLiteral("Download folder: %1").arg(nativePath(folder)));
        });
    }
    // m_folderWindow is a QPointer, so if the window is deleted it reads null and the next click
    // makes a new one.
    bringForward(m_folderWindow);
}

void MainWindow::openAboutWindow()
{
    if (!m_aboutWindow)
        m_aboutWindow = new AboutWindow(this);
    bringForward(m_aboutWindow);
}

void MainWindow::openSurveysWindow()
{
    if (!m_surveysWindow) {
        // archive() tries to open again on each call; while it fails, no window is made and the
        // next click retries.
        Archive &a = archive();
        if (const auto open = a.opened(); !open) {
            m_operator->alert(QStringLiteral("Attention: ") + open.error().sentence);
            return;
        }
        // What goes wrong there is said over that window, not over this one.
        m_surveysOperator = std::make_unique<GuiOperator>(nullptr, nullptr, nullptr);
        m_surveysWindow = new SurveysWindow(a, *m_surveysOperator, this);
        m_surveysOperator->setWindow(m_surveysWindow);
        connect(m_surveysWindow, &SurveysWindow::showSurveyRequested, this,
                [this](qint64 id) { openArchivedSurvey(archive(), id, *m_surveysOperator, m_surveysWindow); });
    } else {
        // An existing window is refreshed so it lists downloads kept since it was last shown.
        m_surveysWindow->refresh();
    }
    m_surveysWindow->setStartFolder(m_manager->downloadFolder);
    bringForward(m_surveysWindow);
}

void MainWindow::openHelp()
{
    // Where the desktop cannot open the manual, the guide that comes with the
    // program shows instead.
    if (!m_openUrl(QUrl(QString::fromLatin1(manualUrl))))
        openGuide();
}

void MainWindow::openGuide()
{
    if (!m_helpWindow)
        m_helpWindow = new HelpWindow(this);
    bringForward(m_helpWindow);
}
