#pragma once

#include "recordingoperator.h"

#include "core/manager.h"
#include "headers/editorio.h"
#include "link/portnames.h"
#include "link/qtserialport.h"

#include <QDir>
#include <QTemporaryDir>

// A Manager as the window makes one, without the window: "Com 1" wired to
// `device` (the simulator's pseudo-terminal), the header file in a temporary
// folder, started up as the window's load does it.
struct Rig
{
    explicit Rig(const QString &device = {})
        : port(names(device)), m(port, op)
    {
        m.headerFile.setPath(dir.filePath(QStringLiteral("intestazione")));
        m.downloadFolder = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(m.downloadFolder);
        startHeaders(m);
        m.setDownloadEnabled(true);
    }

    static PortNames names(const QString &device)
    {
        PortNames n;
        n.map(1, device.isEmpty() ? QStringLiteral("/nonexistent/marvolex-port") : device);
        return n;
    }

    QTemporaryDir dir;
    QtSerialPort port;
    RecordingOperator op;
    Manager m;
};
