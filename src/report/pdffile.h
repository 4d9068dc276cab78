#pragma once

#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

// An A4 PDF at 300 dpi written in one go: `pages` pages, each drawn by
// `paintPage` on the whole page. Nothing is left half-written, and a device
// or a named pipe that carries the name is never replaced; `error` says why
// when it fails.
bool writePdfPages(const QString &path, const QString &title, int pages,
                   const std::function<void(QPainter &, const QRectF &page, int index)> &paintPage, QString *error);
