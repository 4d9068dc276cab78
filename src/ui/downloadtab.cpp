/*
 * Lays out the download tab on one grid, one row at a time. The rows are the title, then the block
 * number edited through EditorBinding between "-" and "+" buttons, then the folder button with a
 * selectable, wrapping path label. Next come the read-only export file name and memory address
 * with the progress bar beside them, then "Ok", and under it the rows the ResultPanel places. The
 * channel fields of the header are created as hidden, disabled boxes so the binding still has a
 * box for each. The accessors give out the folder label, the two shown lines and the progress bar.
 */
#include "downloadtab.h"

#include "editorbinding.h"
#include "mainbuttons.h"
#include "resultpanel.h"
#include "widgetparts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

DownloadTab::DownloadTab(EditorBinding &editor, MainButtons &buttons, ResultPanel &result, QWidget *parent)
    : QFrame(parent)
{
    QFrame *f = this;
    f->setObjectName(QStringLiteral("Frame2"));
    auto *g = new QGridLayout(f);
    // Column 3 takes any extra width, so the earlier columns keep their natural size.
    g->setColumnStretch(3, 1);
    // Each row is filled, then the counter moves on; the address row reuses its row for the
    // progress bar.
    int row = 0;
    g->addWidget(title(QStringLiteral("Download Data"), f), row++, 0, 1, 4);

    g->addWidget(caption(QStringLiteral("Block Number (01-30)  :"), f), row, 0);
    auto *blockRow = new QHBoxLayout;
    blockRow->addWidget(buttons.make(MainButton::previousDownloadBlock, QStringLiteral("-"), f));
    blockRow->addWidget(editor.make(EditorField::downloadBlock, f));
    blockRow->addWidget(buttons.make(MainButton::nextDownloadBlock, QStringLiteral("+"), f));
    blockRow->addStretch(1);
    g->addLayout(blockRow, row++, 1, 1, 3);

    QPushButton *folder = buttons.make(MainButton::folder, QStringLiteral("Folder"), f);
    folder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    g->addWidget(folder, row, 1);
    // The folder the files go to, once chosen.
    m_folderLabel = new QLabel(f);
    m_folderLabel->setObjectName(QStringLiteral("downloadFolder"));
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_folderLabel->setWordWrap(true);
    g->addWidget(m_folderLabel, row++, 2, 1, 2);

    g->addWidget(caption(QStringLiteral("FILE NAME :"), f), row, 0);
    // Kept both locally and in the member that exportFileShown() returns.
    auto *fileName = m_exportFileShown = new QLineEdit(f);
    fileName->setObjectName(QStringLiteral("Text1"));
        // Filled by a download, not typed by the operator.
        fileName->setReadOnly(true);
    g->addWidget(fileName, row++, 1, 1, 3);

    g->addWidget(caption(QStringLiteral("RAM Address"), f, QStringLiteral("Label28")), row, 0);
    auto *address = m_addressShown = new QLineEdit(f);
    address->setObjectName(QStringLiteral("Text17"));
        address->setReadOnly(true);
    address->setMaximumWidth(90);
    g->addWidget(address, row, 1);

    m_progress = new QProgressBar(f);
    m_progress->setObjectName(QStringLiteral("downloadProgress"));
    m_progress->setFormat(QStringLiteral("%v / %m lines"));
    // The bar keeps its space when hidden, so showing or hiding it does not reflow the grid.
    QSizePolicy keepPlace = m_progress->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(keepPlace);
    // Beside the address, so that the result below fits a small screen.
    g->addWidget(m_progress, row++, 2, 1, 2);

    QPushButton *ok = buttons.make(MainButton::downloadOk, QStringLiteral("Ok"), f);
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    ok->setMinimumWidth(100);
    // The row is not advanced after "Ok"; the result panel is given the grid and this row number.
    g->addWidget(ok, row, 1);

    // After a download: the check's verdict, and the survey in its window,
    // on the rows right under "Ok" so that they fit a small screen.
    result.place(g, row, buttons, f);

    // The channel fields of the header record ride here, never shown.
    const std::pair<EditorField, const char *> channels[] = {
        {EditorField::gain1, "Gain 1° Canale"}, {EditorField::gain2, "Gain 2° Canale"},
        {EditorField::zero1, "Zero 1° Canale"}, {EditorField::zero2, "Zero 2° Canale"},
        {EditorField::point, "Punto"}};
    // Each channel field gets a hidden caption and a hidden, disabled box. Because editor.make
    // stores the box, bind() still fills and connects it, so the header values are kept even
    // though they are never shown.
    for (const auto &[b, cap] : channels) {
        // The captions are read as UTF-8 because they contain "°".
        QLabel *l = caption(QString::fromUtf8(cap), f);
        l->hide();
        QLineEdit *e = editor.make(b, f);
        e->hide();
        e->setEnabled(false);
    }
}
