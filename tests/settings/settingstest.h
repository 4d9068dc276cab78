#pragma once

#include "rig.h"
#include "simprocess.h"
#include "testkit.h"

#include <QFile>
#include <QTest>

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
