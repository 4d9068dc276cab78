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
        n.map(1, device.isEmpty() ? missingDevice() : device);
        return n;
    }

    // "Com 1" of a rig made without a device: no such device exists.
    static QString missingDevice() { return QStringLiteral("/nonexistent/marvolex-port"); }
    // What the operator is told when an operation finds no port there.
    static QString noPortText()
    {
        return linktext::cannotOpen(missingDevice(), {PortProblem::Kind::NoSuchDevice, {}});
    }

    QTemporaryDir dir;
    QtSerialPort port;
    RecordingOperator op;
    Manager m;
};
