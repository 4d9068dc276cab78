// What the main window keeps between runs: the blocks last shown, the
// download folder, its size and place.
#include "mainwindow.h"

#include "downloadtab.h"

#include "core/filetarget.h"
#include "form/manager.h"
#include "form/editorio.h"

#include <QFileInfo>
#include <QLabel>

void MainWindow::restoreRemembered()
{
    if (!m_remembered.enabled())
        return;
    Manager &m = *m_manager;
    // The last block of each tab; the header tab shows that block's record.
    if (const int n = m_remembered.headerBlock(); n > 1) {
        m.editor.currentBlock = n;
        m.setField(EditorField::block, twoDigits(n));
        loadEditorHeader(m, n, Fields::All);
    }
    if (const int n = m_remembered.downloadBlock(); n > 0) {
        m.editor.downloadBlock = n;
        m.setField(EditorField::downloadBlock, twoDigits(n));
    }
    // A folder that is still there is ready for "Ok" at once, as if just chosen.
    const QString folder = m_remembered.downloadFolder();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        m.downloadFolder = folder;
        m.setDownloadEnabled(true);
    }
    showDownloadFolder();
}

void MainWindow::rememberOnClose()
{
    if (!m_remembered.enabled() || !m_loaded)
        return;
    m_remembered.setGeometry(saveGeometry());
    m_remembered.setBlocks(m_manager->editor.currentBlock, leadingNumber(m_manager->field(EditorField::downloadBlock)));
}

bool MainWindow::restoreWindowGeometry()
{
    const QByteArray g = m_remembered.geometry();
    return !g.isEmpty() && restoreGeometry(g);
}

void MainWindow::showDownloadFolder()
{
    m_downloadTab->folderLabel()->setText(nativePath(m_manager->downloadFolder));
}
