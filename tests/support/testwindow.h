#pragma once

// The main window as the window tests start it: Com 1 on the simulator's
// line, the header file and the survey archive in a folder of the test's own;
// and a download made ready in it.

#include "core/editorstate.h"
#include "form/manager.h"
#include "ui/mainwindow.h"

#include <QDir>
#include <QTest>

// Com 1 is left to the window's default when `device` is empty.
inline MainWindow::Options testWindowOptions(const QString &folder, const QString &device = {})
{
    MainWindow::Options o;
    if (!device.isEmpty())
        o.ports.map(1, device);
    o.headerFilePath = QDir(folder).filePath(QStringLiteral("intestazione"));
    o.archivePath = QDir(folder).filePath(QStringLiteral("surveys.sqlite"));
    return o;
}

// Shows `w` and waits until it is on screen; false when it never is.
inline bool shownOnScreen(QWidget &w)
{
    w.show();
    return QTest::qWaitForWindowExposed(&w);
}

// The download tab set for block `block` ("03") into `folder`, made when
// missing.
inline void readyToDownload(Manager &m, const QString &folder, const QString &block)
{
    QDir().mkpath(folder);
    m.downloadFolder = folder;
    m.setDownloadEnabled(true);
    m.setField(EditorField::downloadBlock, block);
}
