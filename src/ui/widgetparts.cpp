/*
 * Small helpers for tab layouts: an optionally named label, a larger bold title built on it, and a
 * frameless scroll area that takes a page and resizes it with the view.
 */
#include "widgetparts.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QString>

QLabel *caption(const QString &text, QWidget *parent, const QString &name)
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

QLabel *title(const QString &text, QWidget *parent)
{
    QLabel *l = caption(text, parent);
    QFont f = l->font();
    f.setBold(true);
    // The point size is scaled by 1.25, so 10 pt becomes 12.5.
    f.setPointSizeF(f.pointSizeF() * 1.25);
    l->setFont(f);
    return l;
}

QScrollArea *scrolling(QWidget *page, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    // Named after the page plus "Scroll": a page named "plan" gives "planScroll".
    area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(page);
    return area;
}
