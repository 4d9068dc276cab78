#pragma once

#include <QPixmap>

// The program's picture: a probe in a borehole, drawn rather than shipped.
QPixmap logoPixmap(int size);
