#pragma once

#include <QFrame>

class MainButtons;

// The main window's "Control Panel" on the left: the header operations on
// the unit, then "Surveys", "Help", "Guide" and "About".
class ControlPanel : public QFrame
{
    Q_OBJECT
public:
    ControlPanel(MainButtons &buttons, QWidget *parent);
};
