#pragma once

// Small pieces the operation tests share: a simulator started in one line,
// what the PC sent it, and the header file as it stands.

#include "rig.h"
#include "simprocess.h"

#include "core/boxes.h"
#include "core/blockheader.h"

#include <QFile>
#include <QTest>

#include <type_traits>


// What the PC sent, one entry per "}" and per command (carriage return kept),
// once the unit has seen the port closed `closings` times.
inline QList<QByteArray> sentToUnit(const SimProcess &sim, int closings = 1)
{
    if (!QTest::qWaitFor([&] { return sim.notes().count(QStringLiteral("port closed")) >= closings; }, 5000))
        qWarning("the simulator did not see the port closed");
    return sim.commands();
}

// A file byte for byte; empty when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Record n of the header file the rig's manager uses.
inline BlockHeader storedRecord(Rig &rig, int n)
{
    BlockHeader h;
    if (!rig.m.headerFile.read(n, h))
        qWarning("record %d cannot be read", n);
    return h;
}

// The eleven boxes of the ten header fields, in the order the header write
// command carries them.
inline const Box headerBoxes[] = {Box::Text3, Box::Text4,  Box::Text5, Box::Text6,
                                  Box::Text13, Box::Text7, Box::Text8, Box::Text9,
                                  Box::Text10, Box::Text11, Box::Text12};

inline QStringList headerBoxTexts(const Rig &rig)
{
    QStringList list;
    for (Box b : headerBoxes)
        list << rig.m.box(b);
    return list;
}
