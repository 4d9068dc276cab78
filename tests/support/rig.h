#pragma once

#include "recordingoperator.h"
#include "simprocess.h"

#include "form/downloadform.h"
#include "form/editor.h"
#include "form/editorio.h"
#include "form/headerbuttons.h"
#include "form/manager.h"
#include "form/setupbuttons.h"
#include "link/portnames.h"
#include "link/qtserialport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

// A Manager as the window makes one, without the window: "Com 1" wired to
// `device` (the simulator's pseudo-terminal), the header file in a temporary
// folder, started up as the window's load does it.
//
// The unit's fixed pauses run on a fast tick (the simulator needs none of
// them), so that 30-block operations take seconds, not half a minute; the
// bounds on a silent unit keep their real length. Tick::Real keeps the
// program's own 100 ms tick for the tests that check it.
struct Rig
{
    enum class Tick { Fast, Real };
    static constexpr int fastTickMs = 5;

    explicit Rig(const QString &device = {}, Tick tick = Tick::Fast)
        : port(names(device)), m(port, op)
    {
        if (tick == Tick::Fast)
            m.unit.ticker.setPauseTickMs(fastTickMs);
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

    // From the moment `silent()` holds (the simulator has sent all it ever
    // will in this exchange), each tick counts fifty: the bounds on a
    // silence the test made run out fifty times sooner. A silence it did
    // not make, before then, is still waited out at its real length.
    void hurryWhen(std::function<bool()> silent)
    {
        hurry.setInterval(10);
        QObject::connect(&hurry, &QTimer::timeout, &hurry, [this, silent = std::move(silent)] {
            if (silent()) {
                m.unit.ticker.setTicksPerEvent(50);
                hurry.stop();
            }
        });
        hurry.start();
    }

    QTemporaryDir dir;
    QtSerialPort port;
    RecordingOperator op;
    Manager m;
    QTimer hurry;
};

// The simulator has sent `bytes` bytes or more (by its log, written once
// they are on the line).
inline std::function<bool()> sentAtLeast(const SimProcess &sim, qsizetype bytes)
{
    return [&sim, bytes] { return sim.sent().size() >= bytes; };
}

// The simulator has noted `note` ("wake silent": a wake-up it leaves
// unanswered, with nothing of its own still on the way).
inline std::function<bool()> noted(const SimProcess &sim, const QString &note)
{
    return [&sim, note] { return sim.notes().contains(note); };
}
