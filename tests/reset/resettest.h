#pragma once

#include "rig.h"
#include "simprocess.h"
#include "testkit.h"

#include "core/editorstate.h"
#include "core/blockheader.h"

#include <QFile>
#include <QTest>

inline const EditorField channelBoxes[] = {EditorField::gain1, EditorField::gain2, EditorField::zero1, EditorField::zero2, EditorField::point};

inline QStringList texts(const Rig &rig, std::initializer_list<EditorField> boxes)
{
    QStringList list;
    for (EditorField b : boxes)
        list << rig.m.field(b);
    return list;
}
inline QStringList channelTexts(const Rig &rig)
{
    QStringList list;
    for (EditorField b : channelBoxes)
        list << rig.m.field(b);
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
    m.editor.currentBlock = block;
    m.setField(EditorField::block, twoDigits(block));
    const QList<QPair<EditorField, QString>> typed = {
        {EditorField::client, "EDITED"}, {EditorField::site, "NOWHERE "}, {EditorField::tubeNo, "X1"},  {EditorField::depthMetres, "05"},
        {EditorField::date, "0102"},  {EditorField::gain1, "+2.0000"}, {EditorField::gain2, "+3.0000"},
        {EditorField::zero1, "-0.5000"}, {EditorField::zero2, "+0.2500"}, {EditorField::point, "1"}};
    for (const auto &[box, text] : typed)
        m.setField(box, text);
}

// A record that is no default, written straight into the header file.
inline BlockHeader surveyHeader()
{
    BlockHeader h = defaultHeader(1);
    h.setValue(BlockHeader::client, "ACME SP ");
    h.setValue(BlockHeader::site, "NORTHDAM");
    h.setValue(BlockHeader::gain1, "+1.2345");
    return h;
}
