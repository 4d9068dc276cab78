#pragma once

#include <QFrame>

class EditorBinding;
class MainButtons;
class QButtonGroup;
class QLabel;

// The "Setup marvoLEX" tab ("Frame3"): "Reset G/Z", the delay and "Write",
// the serial port's options with "Assign…", and the unit's clock.
class SettingsTab : public QFrame
{
    Q_OBJECT
public:
    SettingsTab(EditorBinding &editor, MainButtons &buttons, QWidget *parent);

    // "Com 1" to "Com 4", with ids 0 to 3.
    QButtonGroup *portGroup() const { return m_portGroup; }
    // Beside option `i` (0 to 3): the device it opens instead of its standard one.
    QLabel *portLabel(int i) const { return m_portLabels[i]; }

private:
    QButtonGroup *m_portGroup = nullptr;
    QLabel *m_portLabels[4] = {};
};
