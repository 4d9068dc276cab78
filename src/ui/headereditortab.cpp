/*
 * Lays out the header tab as one grid: captions in column 0, boxes across columns 1 and 2, hints
 * in column 3, and an empty stretching column 4 that keeps everything to the left. Each box comes
 * from EditorBinding::make and each button from MainButtons::make, and the tab keeps no reference
 * to any of them.
 */
#include "headereditortab.h"

#include "editorbinding.h"
#include "mainbuttons.h"
#include "widgetparts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

HeaderEditorTab::HeaderEditorTab(EditorBinding &editor, MainButtons &buttons, QWidget *parent)
    : QFrame(parent)
{
    QFrame *f = this;
    f->setObjectName(QStringLiteral("Frame1"));
    auto *g = new QGridLayout(f);
    g->setColumnStretch(4, 1);
    // row moves on after each filled row, so the grid keeps the order of the code below.
    int row = 0;
    g->addWidget(title(QStringLiteral("Blocks Header"), f), row++, 0, 1, 5);

    g->addWidget(caption(QStringLiteral("Block  Number (01-30)  :"), f), row, 0);
    auto *blockRow = new QHBoxLayout;
    blockRow->addWidget(buttons.make(MainButton::previousBlock, QStringLiteral("-"), f));
    blockRow->addWidget(editor.make(EditorField::block, f));
    blockRow->addWidget(buttons.make(MainButton::nextBlock, QStringLiteral("+"), f));
    blockRow->addStretch(1);
    g->addLayout(blockRow, row++, 1, 1, 3);
    g->addWidget(buttons.make(MainButton::copyData, QStringLiteral("Copy Data"), f), row++, 1, 1, 2);

    // A hint goes in column 3 only when one is given; the row is used either way.
    auto addRow = [&](const QString &cap, EditorField b, const QString &hint = {}) {
        g->addWidget(caption(cap, f), row, 0);
        g->addWidget(editor.make(b, f), row, 1, 1, 2);
        if (!hint.isEmpty())
            g->addWidget(caption(hint, f), row, 3);
        ++row;
    };
    addRow(QStringLiteral("Client  :"), EditorField::client);
    addRow(QStringLiteral("Site :"), EditorField::site);
    addRow(QStringLiteral("Tube no :"), EditorField::tubeNo);

    g->addWidget(caption(QStringLiteral("Depth  :"), f), row, 0);
    QLineEdit *metres = editor.make(EditorField::depthMetres, f);
    metres->setToolTip(QStringLiteral("Inserire cifre senza punto decimale"));
    // Metres and tenths take one column each instead of spanning columns 1 and 2.
    g->addWidget(metres, row, 1);
    g->addWidget(editor.make(EditorField::depthTenths, f), row, 2);
    g->addWidget(caption(QStringLiteral("Max.  100.0 mt.     Max.  200.0 mt.  "), f), row, 3);
    ++row;

    addRow(QStringLiteral("Readout no  :"), EditorField::readoutNo);
    addRow(QStringLiteral("Date  :"), EditorField::date, QStringLiteral("DDMMYY"));
    addRow(QStringLiteral("Time  :"), EditorField::time, QStringLiteral("HHMMSS"));

    // step, guides and north travel with the header but are never shown
    for (EditorField b : {EditorField::step, EditorField::guidesNo, EditorField::north}) {
        QLineEdit *e = editor.make(b, f);
        e->hide();
    }
    // The stretching last row holds the rows together at the top.
    g->setRowStretch(row, 1);
}
