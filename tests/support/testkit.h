#pragma once

// Small pieces the operation tests share: a simulator started in one line,
// what the PC sent it, and the header file as it stands.

#include "rig.h"
#include "simprocess.h"

#include "core/boxes.h"
#include "headers/blockheader.h"

#include <QFile>
#include <QTest>

#include <type_traits>

// The simulator's arguments, given as a list or one by one.
inline QStringList simArgs() { return {}; }
inline QStringList simArgs(const QStringList &args) { return args; }
template<typename First, typename... More>
    requires std::is_convertible_v<First, QString>
QStringList simArgs(const First &first, const More &...more)
{
    return QStringList{QString(first), QString(more)...};
}

// Starts a simulator with the given arguments and fails the current test when
// it does not: START_SIM(sim), START_SIM(sim, "--pace"), START_SIM(sim, list).
#define START_SIM(var, ...)                                                 \
    SimProcess var{simArgs(__VA_ARGS__)};                                   \
    QVERIFY2(var.start(), "the simulator did not start");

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
