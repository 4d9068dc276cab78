#pragma once

#include <QString>

class QLabel;
class QScrollArea;
class QWidget;

// The small pieces the main window's tabs are laid out with.

// A label, named when `name` is given.
QLabel *caption(const QString &text, QWidget *parent, const QString &name = {});
// A bold label a quarter larger: a tab's or the control panel's title.
QLabel *title(const QString &text, QWidget *parent);
// A page that scrolls when the screen is too small for it (a large scale
// factor on a small display) instead of pushing the window off the screen.
QScrollArea *scrolling(QWidget *page, QWidget *parent);
