#pragma once

// Small pieces the operation tests share: a simulator started in one line,
// what the PC sent it, and the header file as it stands.

#include "rig.h"
#include "simprocess.h"

#include "core/editorstate.h"
#include "core/blockheader.h"

#include <QFile>
#include <QTest>

#include <type_traits>


// What the PC sent, one entry per "}" and per command (carriage return kept),
// once the unit has seen the port closed `closings` times.
inline QList<QByteArray> sentToUnit(const SimProcess &sim, int closings = 1)
{
    if (!QTest::qWaitFor([&] { return sim.notes().count(QStringLiteral("port closed")) >= closings; }, 30000))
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
inline const EditorField headerBoxes[] = {EditorField::client, EditorField::site,  EditorField::tubeNo, EditorField::depthMetres,
                                  EditorField::depthTenths, EditorField::step, EditorField::guidesNo, EditorField::north,
                                  EditorField::readoutNo, EditorField::date, EditorField::time};

inline QStringList headerBoxTexts(const Rig &rig)
{
    QStringList list;
    for (EditorField b : headerBoxes)
        list << rig.m.field(b);
    return list;
}
