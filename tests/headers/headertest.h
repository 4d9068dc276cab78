#pragma once

#include "rig.h"

#include "core/boxes.h"
#include "headers/blockheader.h"

#include <QFile>
#include <QTest>

// What the header file holds, byte for byte.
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

// The eleven boxes of the ten header fields, in the header write order.
inline const Box headerBoxes[] = {Box::Text3, Box::Text4, Box::Text5, Box::Text6, Box::Text13, Box::Text7,
                                  Box::Text8, Box::Text9, Box::Text10, Box::Text11, Box::Text12};

inline QStringList headerBoxTexts(const Rig &rig)
{
    QStringList texts;
    for (Box b : headerBoxes)
        texts << rig.m.box(b);
    return texts;
}
