#include "screenfit.h"

#include <QScreen>
#include <QWidget>

void resizeWithinScreen(QWidget *window, QSize usual)
{
    // Room for the window manager's frame and a panel.
    if (QScreen *s = window->screen())
        usual = usual.boundedTo(s->availableGeometry().size() - QSize(40, 60));
    window->resize(usual);
}
