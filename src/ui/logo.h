#pragma once

#include <QIcon>
#include <QPixmap>

// The program's picture, drawn from its SVG icon: `size` device-independent
// pixels, sharp at the screen's scale (or at `devicePixelRatio` when given).
QPixmap logoPixmap(int size, qreal devicePixelRatio = 0);
// The window icon, from 16 to 256 pixels.
QIcon logoIcon();
// The guide and the icon live in the windows' resources: available once this ran.
void initUiResources();
