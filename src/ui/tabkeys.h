#pragma once

class QTabBar;
class QWidget;

// The keys that turn the pages of `tabs` anywhere in `window`: Ctrl+Tab and
// Ctrl+PgDown to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the one
// before (round the end). The tab bar itself is then no stop of Tab: Tab
// goes through the page's fields, not through the page names.
void addTabKeys(QTabBar *tabs, QWidget *window);
