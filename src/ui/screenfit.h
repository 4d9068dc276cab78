#pragma once

#include <QSize>

class QWidget;

// Gives a window its usual size, or the screen's room when that is smaller
// (a small screen, a large display scale): what does not fit then scrolls.
void resizeWithinScreen(QWidget *window, QSize usual);
