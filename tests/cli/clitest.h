#pragma once

// What the command-line tests against the simulator share: the commands the
// unit should see, the simulator's notes, starting a simulator, checking a run.

#include "clirun.h"
#include "simprocess.h"

#include <QList>
#include <QStringList>

// The 51-byte header write of block n carrying the 44 characters `fields`.
inline QByteArray headerWrite(int n, const QByteArray &fields)
{
    return "C" + QByteArray::number(n - 1, 16).toUpper().rightJustified(2, '0') + "000" + fields + "\r";
}

inline QByteArray defaultFields(int n)
{
    return "CLIENT" + QByteArray::number(n).rightJustified(2, ' ')
        + "SITE0000" "T   " "0000" "1" "2" "+000" "00" "DDMMYY" "hhmmss";
}

inline QByteArray defaultZeroGain(int index)
{
    return "D" + QByteArray::number(index, 16).toUpper().rightJustified(2, '0') + "000"
        + "+1.0000+0.0000+1.0000+0.00000\r";
}

// What the PC sent, without the wake-ups, once a marker shows the simulator
// has logged all of it.
inline QList<QByteArray> commandsOf(SimProcess &sim)
{
    QList<QByteArray> list = commandsBeforeMark(sim);
    list.removeAll(QByteArray("}"));
    return list;
}

inline QStringList notesStarting(const SimProcess &sim, const QString &prefix)
{
    QStringList result;
    for (const QString &n : sim.notes())
        if (n.startsWith(prefix))
            result << n;
    return result;
}



// The run ended with `expected`; otherwise the failure shows what it printed.
#define CHECK_RUN(r, expected) QVERIFY2((r).status == (expected), qPrintable((r).describe()))
