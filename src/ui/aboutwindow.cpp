/*
 * Builds a standalone About window that deletes itself when closed. The logo takes column 0 across
 * four rows. Caption and bold value pairs go down columns 1 and 2, with the maker's block spanning
 * both columns, and a Close button sits at the bottom right.
 */
#include "aboutwindow.h"

#include "logo.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

AboutWindow::AboutWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("aboutus"));
    setWindowTitle(QStringLiteral("About"));
    // A window opened with new frees itself on close, so the caller need not keep or delete it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *g = new QGridLayout(this);
    auto *picture = new QLabel(this);
    picture->setPixmap(logoPixmap(96));
    g->addWidget(picture, 0, 0, 4, 1, Qt::AlignTop);

    int row = 0;
    // Captures row by reference and advances it, so each call fills the next grid row.
    auto pair = [&](const char *cap, const QString &value) {
        g->addWidget(new QLabel(QLatin1String(cap), this), row, 1);
        auto *v = new QLabel(value, this);
        QFont f = v->font();
        f.setBold(true);
        v->setFont(f);
        g->addWidget(v, row++, 2);
    };
    pair("Application :", QStringLiteral("marvoLEX Manager "));
    pair("Version :", QStringLiteral("1.0"));
    pair("Description :", QStringLiteral("Communication software with incremental readout unit marvoLEX"));

    auto *maker = new QLabel(QStringLiteral(
        "marvoLEX Instruments\n"
        "Via dell'Industria 12, 00100 Roma, Italy\n"
        "Tel. +39 06 0000000   Fax +39 06 0000001\n"
        "Support line: +39 06 0000002"), this);
    maker->setObjectName(QStringLiteral("maker"));
    // The maker text spans both columns and takes a row of its own between the pairs.
    g->addWidget(maker, row++, 1, 1, 2);
    pair("Software :", QStringLiteral("marvoLEX Manager team"));

    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("btnclose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // The last row is used without advancing the counter; nothing follows it.
    g->addWidget(close, row, 2, Qt::AlignRight);
}
