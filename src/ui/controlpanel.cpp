/*
 * Builds the left-hand control column as a styled frame. A centred title comes first, then one
 * button per table entry, each made through the shared MainButtons with the panel as parent and
 * given a standard icon, a fixed minimum size and left-aligned text. A trailing stretch keeps the
 * buttons packed at the top.
 */
#include "controlpanel.h"

#include "mainbuttons.h"
#include "widgetparts.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

ControlPanel::ControlPanel(MainButtons &buttons, QWidget *parent) : QFrame(parent)
{
    QFrame *panel = this;
    panel->setObjectName(QStringLiteral("ControlPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *l = new QVBoxLayout(panel);
    l->addWidget(title(QStringLiteral("Control Panel"), panel), 0, Qt::AlignHCenter);

    // The table's order is the top-to-bottom order of the buttons on screen.
    struct PanelButton { MainButton button; const char *caption; QStyle::StandardPixmap icon; };
    const PanelButton panelButtons[] = {
        {MainButton::readBlock, " Read Block", QStyle::SP_ArrowDown},
        {MainButton::readAll, " Read All Blocks", QStyle::SP_FileDialogDetailedView},
        {MainButton::setBlock, "Set Block", QStyle::SP_ArrowUp},
        {MainButton::setAll, "Set All", QStyle::SP_FileDialogListView},
        {MainButton::resetBlock, " Reset Block", QStyle::SP_DialogResetButton},
        {MainButton::totalReset, " Total Reset", QStyle::SP_TrashIcon},
        {MainButton::surveys, "Surveys", QStyle::SP_DirIcon},
        {MainButton::help, "Help", QStyle::SP_DialogHelpButton},
        {MainButton::guide, "Guide", QStyle::SP_FileDialogInfoView},
        {MainButton::about, "About", QStyle::SP_MessageBoxInformation},
    };
    for (const PanelButton &s : panelButtons) {
        // MainButtons creates each button, keyed by its MainButton value, so the rest of the
        // program reaches it through that key.
        QPushButton *b = buttons.make(s.button, QLatin1String(s.caption), panel);
        b->setIcon(style()->standardIcon(s.icon));
        b->setIconSize(QSize(24, 24));
        b->setMinimumSize(160, 36);
        // The text is left-aligned with padding so that captions line up beside their icons.
        b->setStyleSheet(QStringLiteral("text-align: left; padding-left: 10px;"));
        l->addWidget(b);
    }
    // Stretch below the last button takes any spare height.
    l->addStretch(1);
}
