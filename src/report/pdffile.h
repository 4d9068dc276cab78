#pragma once

#include <QRectF>
#include <QString>

#include <functional>

#include <QFont>
#include <QFontMetricsF>

class QPainter;

// A report page made ready to draw on: white, the body font (sizes follow
// the page: a 62nd of its width) set on the painter, the body inside a
// margin of a 16th of the width.
struct ReportPage
{
    QFont font;
    QFontMetricsF fm;
    double line;
    double margin;
    QRectF body;
};
ReportPage startReportPage(QPainter &painter, const QRectF &page);

// An A4 PDF at 300 dpi written in one go: `pages` pages, each drawn by
// `paintPage` on the whole page. Nothing is left half-written, and a device
// or a named pipe that carries the name is never replaced; `error` says why
// when it fails.
bool writePdfPages(const QString &path, const QString &title, int pages,
                   const std::function<void(QPainter &, const QRectF &page, int index)> &paintPage, QString *error);
