#pragma once

#include "rig.h"
#include "simprocess.h"
#include "testkit.h"

#include "core/boxes.h"
#include "core/blockheader.h"

#include <QFile>
#include <QTest>

inline const Box channelBoxes[] = {Box::Text18, Box::Text19, Box::Text20, Box::Text21, Box::Text22};

inline QStringList texts(const Rig &rig, std::initializer_list<Box> boxes)
{
    QStringList list;
    for (Box b : boxes)
        list << rig.m.box(b);
    return list;
}
inline QStringList channelTexts(const Rig &rig)
{
    QStringList list;
    for (Box b : channelBoxes)
        list << rig.m.box(b);
    return list;
}

// The eleven boxes as block n's default header fills them.
inline QStringList defaultHeaderTexts(int n)
{
    const QString client = QStringLiteral("CLIENT%1").arg(n, 2);
    return {client, "SITE0000", "T   ", "000", "0", "1", "2", "+000", "00", "DDMMYY", "hhmmss"};
}

// Block n's header write command with its default header, carriage return included.
inline QByteArray defaultHeaderCommand(int n)
{
    return "C" + QByteArray::number(n - 1, 16).toUpper().rightJustified(2, '0') + "000"
        + defaultHeaderTexts(n).join(QString()).toLatin1() + '\r';
}

// The editor as an operator leaves it: block `block` shown, its header boxes
// and the channel boxes typed over with values no default has.
inline void editSomething(Rig &rig, int block)
{
    Manager &m = rig.m;
    m.currentBlock = block;
    m.setBox(Box::Text2, twoDigits(block));
    const QList<QPair<Box, QString>> typed = {
        {Box::Text3, "EDITED"}, {Box::Text4, "NOWHERE "}, {Box::Text5, "X1"},  {Box::Text6, "05"},
        {Box::Text11, "0102"},  {Box::Text18, "+2.0000"}, {Box::Text19, "+3.0000"},
        {Box::Text20, "-0.5000"}, {Box::Text21, "+0.2500"}, {Box::Text22, "1"}};
    for (const auto &[box, text] : typed)
        m.setBox(box, text);
}

// A record that is no default, written straight into the header file.
inline BlockHeader surveyHeader()
{
    BlockHeader h = defaultHeader(1);
    h.setField(BlockHeader::client, "ACME SP ");
    h.setField(BlockHeader::site, "NORTHDAM");
    h.setField(BlockHeader::gain1, "+1.2345");
    return h;
}
