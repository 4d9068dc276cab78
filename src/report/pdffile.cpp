/*
 * Writes multi-page PDF reports and sets up each page for drawing. writePdfPages() turns away
 * refused targets, writes through a QSaveFile, and lets the caller's paintPage callback draw every
 * page on one painter; startReportPage() is for those callbacks, filling the page and giving the
 * font, line height, margin and body rectangle.
 */
#include "pdffile.h"

#include "core/filetarget.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

ReportPage startReportPage(QPainter &painter, const QRectF &page)
{
    painter.fillRect(page, Qt::white);
    QFont font = painter.font();
    // On an A4 page at 300 dpi, about 2480 px wide, this gives a 40 px font and a 155 px margin;
    // small pages keep at least 8 px.
    font.setPixelSize(std::max(8, int(page.width() / 62)));
    painter.setFont(font);
    const QFontMetricsF fm(font);
    const double margin = page.width() / 16;
    return {font, fm, fm.height(), margin, page.adjusted(margin, margin, -margin, -margin)};
}

bool writePdfPages(const QString &path, const QString &title, int pages,
                   const std::function<void(QPainter &, const QRectF &page, int index)> &paintPage, QString *error)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // A non-empty string from refusedTarget() is the reason the path is not written.
    if (const QString refused = refusedTarget(path); !refused.isEmpty())
        return failed(refused);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    {
        // The writer and painter live in this block so the PDF is finished in the file before
        // commit().
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(300);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("marvoLEX Manager"));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            // Nothing is written to the target when drawing cannot start.
            file.cancelWriting();
            return failed(QStringLiteral("the page cannot be drawn"));
        }
        for (int i = 0; i < pages; ++i) {
            if (i)
                pdf.newPage();
            paintPage(painter, QRectF(0, 0, pdf.width(), pdf.height()), i);
        }
        painter.end();
    }
    // The target is replaced only if commit() succeeds; on failure it stays as it was.
    if (!file.commit())
        return failed(file.errorString());
    return true;
}
