/*
 * Installs window-wide shortcuts that step a tab bar forward or back, wrapping round the end and
 * skipping tabs that are disabled or hidden.
 */
#include "tabkeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>

void addTabKeys(QTabBar *tabs, QWidget *window)
{
    tabs->setFocusPolicy(Qt::NoFocus);
    // With fewer than two tabs nothing moves; otherwise at most n steps are tried, so if no other
    // tab is usable the current one stays.
    auto turn = [tabs](int step) {
        const int n = tabs->count();
        if (n < 2)
            return;
        int i = tabs->currentIndex();
        // Pages that cannot be shown now are passed over.
        for (int tries = 0; tries < n; ++tries) {
            // Adding n before the modulo keeps the index non-negative when step is -1, e.g. from 0
            // with n = 4: (0 - 1 + 4) % 4 = 3.
            i = (i + step + n) % n;
            if (tabs->isTabEnabled(i) && tabs->isTabVisible(i)) {
                tabs->setCurrentIndex(i);
                return;
            }
        }
    };
    const struct
    {
        QKeyCombination key;
        int step;
    } keys[] = {
        {Qt::CTRL | Qt::Key_Tab, 1},
        {Qt::CTRL | Qt::Key_PageDown, 1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
        {Qt::CTRL | Qt::Key_PageUp, -1},
    };
    for (const auto &k : keys) {
        auto *shortcut = new QShortcut(QKeySequence(k.key), window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, tabs, [turn, step = k.step] { turn(step); });
    }
}
