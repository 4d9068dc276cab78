/*
 * A standalone window that shows the bundled guide in a text browser, with a Close button, and
 * deletes itself when closed.
 */
#include "helpwindow.h"
#include "screenfit.h"

#include "logo.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("marvoLEX Manager guide"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The resources must be registered before setSource reads the guide from qrc:/help/guide.html.
    initUiResources();

    auto *l = new QVBoxLayout(this);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("guide"));
    // Links to other places in the guide stay here; none leads outside.
    m_browser->setOpenExternalLinks(false);
    m_browser->setSource(QUrl(QStringLiteral("qrc:/help/guide.html")));
    l->addWidget(m_browser, 1);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("helpClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(close);
    l->addLayout(row);
    // Sized once the layout is built, to fit the screen.
    resizeWithinScreen(this, QSize(620, 560));
    closeOnEscape(this);
}
