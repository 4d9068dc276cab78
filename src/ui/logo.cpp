#include "logo.h"

#include <QPainter>
#include <QPainterPath>

QPixmap logoPixmap(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 100.0, size / 100.0);
    // ground and borehole
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8d, 0x6e, 0x4c));
    p.drawRoundedRect(QRectF(5, 20, 90, 75), 8, 8);
    p.setBrush(QColor(0xf2, 0xee, 0xe6));
    QPainterPath hole;
    hole.moveTo(44, 20);
    hole.cubicTo(40, 45, 52, 65, 46, 95);
    hole.lineTo(58, 95);
    hole.cubicTo(64, 65, 52, 45, 56, 20);
    hole.closeSubpath();
    p.drawPath(hole);
    // the probe on its cable
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
    p.drawLine(QPointF(50, 5), QPointF(50, 52));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    p.drawRoundedRect(QRectF(46, 52, 8, 22), 3, 3);
    p.setBrush(QColor(0xd0, 0x30, 0x30));
    p.drawEllipse(QPointF(50, 6), 4, 4);
    return pm;
}
