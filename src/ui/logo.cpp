/*
 * Draws the program's SVG logo from the resources into square pixmaps, either as a single picture
 * or as an icon in several sizes.
 */
#include "logo.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

void initUiResources()
{
    // The static registers the resources only once, however often this is called.
    static const bool once = [] {
        Q_INIT_RESOURCE(ui);
        return true;
    }();
    Q_UNUSED(once);
}

namespace {

const QString logoSource = QStringLiteral(":/marvolex-manager.svg");

QPixmap render(int pixels)
{
    QPixmap pm(pixels, pixels);
    pm.fill(Qt::transparent);
    initUiResources();
    QSvgRenderer svg(logoSource);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, pixels, pixels));
    return pm;
}

} // namespace

QPixmap logoPixmap(int size, qreal devicePixelRatio)
{
    // A ratio of 0 or below takes the application's own; at 2.0, a size of 32 renders 64 pixels
    // that are shown as 32.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : qApp->devicePixelRatio();
    QPixmap pm = render(qRound(size * ratio));
    pm.setDevicePixelRatio(ratio);
    return pm;
}

QIcon logoIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(render(size));
    return icon;
}
