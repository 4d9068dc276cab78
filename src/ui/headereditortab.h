#pragma once

#include <QFrame>

class EditorBinding;
class MainButtons;

// The "Header Data" tab ("Frame1"): the block's number with "-" and "+",
// "Copy Data" and the boxes of the block's header.
class HeaderEditorTab : public QFrame
{
    Q_OBJECT
public:
    HeaderEditorTab(EditorBinding &editor, MainButtons &buttons, QWidget *parent);
};
