#pragma once

#include "rig.h"
#include "simprocess.h"
#include "testkit.h"

#include <QFile>
#include <QTest>

// The six clock fields in the order the window shows them: DD MM YY hh mm ss.
inline const EditorField clockBoxes[] = {EditorField::clockDay, EditorField::clockMonth, EditorField::clockYear,
                                 EditorField::clockHour, EditorField::clockMinute, EditorField::clockSecond};

inline QStringList clockFields(const Manager &m)
{
    QStringList list;
    for (EditorField b : clockBoxes)
        list << m.field(b);
    return list;
}

inline void setClockFields(Manager &m, const QStringList &fields)
{
    for (int i = 0; i < 6; ++i)
        m.setField(clockBoxes[i], fields.value(i));
}
