#pragma once

#include <QSize>

class QWidget;

// Gives a window its usual size, or the screen's room when that is smaller
// (a small screen, a large display scale): what does not fit then scrolls.
// A window with a parent opens centred on its parent's window.
void resizeWithinScreen(QWidget *window, QSize usual);

// Esc closes the window, as it closes a dialog.
void closeOnEscape(QWidget *window);

// Shows the window (again) in front of the others, with the focus.
void bringForward(QWidget *window);
