#pragma once

#include "rig.h"
#include "simprocess.h"

#include <QFile>
#include <QTest>

// Starts a simulator with the given arguments and fails the current test when it does not.
#define START_SIM(var, ...)                                                 \
    SimProcess var{QStringList{__VA_ARGS__}};                               \
    QVERIFY2(var.start(), "the simulator did not start");

// What the PC sent, one entry per "}" and per command (carriage return kept),
// once the unit has seen the port closed `closings` times.
inline QList<QByteArray> sentToUnit(const SimProcess &sim, int closings = 1)
{
    if (!QTest::qWaitFor([&] { return sim.notes().count(QStringLiteral("port closed")) >= closings; }, 5000))
        qWarning("the simulator did not see the port closed");
    return sim.commands();
}

// The six clock fields in the order the window shows them: DD MM YY hh mm ss.
inline const Box clockBoxes[] = {Box::Text13a, Box::Text1a, Box::Text2a,
                                 Box::Text14a, Box::Text3a, Box::Text4a};

inline QStringList clockFields(const Manager &m)
{
    QStringList list;
    for (Box b : clockBoxes)
        list << m.box(b);
    return list;
}

inline void setClockFields(Manager &m, const QStringList &fields)
{
    for (int i = 0; i < 6; ++i)
        m.setBox(clockBoxes[i], fields.value(i));
}
