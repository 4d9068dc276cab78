/*
 * A frameless splash widget showing the logo, the program name at twice the usual size, the
 * major.minor version and a description. A single-shot timer of 2000 ms closes it and then emits
 * finished.
 */
#include "preloader.h"

#include "logo.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

Preloader::Preloader(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("preloader"));
    setStyleSheet(QStringLiteral("#preloader { background: #f7f4ee; border: 2px solid #1f5fa8; }"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(30, 24, 30, 24);

    auto *picture = new QLabel(this);
    picture->setPixmap(logoPixmap(120));
    l->addWidget(picture, 0, Qt::AlignHCenter);

    auto *name = new QLabel(QStringLiteral("marvoLEX Manager"), this);
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    name->setFont(big);
    l->addWidget(name, 0, Qt::AlignHCenter);

    const QStringList version = QCoreApplication::applicationVersion().split(u'.');
    // Only the first two parts of the application version are shown, for example "2.3.1" gives
    // "2.3" and "2" gives "2.0".
    auto *label1 = new QLabel(version.value(0, QStringLiteral("1")) + u'.' + version.value(1, QStringLiteral("0")), this);
    label1->setObjectName(QStringLiteral("Label1"));
    l->addWidget(label1, 0, Qt::AlignHCenter);

    auto *label2 = new QLabel(QStringLiteral("Communication Software with marvoLEX readout unit"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    l->addWidget(label2, 0, Qt::AlignHCenter);

    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setSingleShot(true);
    m_timer.setInterval(2000);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The splash is closed before finished is emitted, so receivers never see it still on
        // screen.
        close();
        emit finished();
    });
    m_timer.start();
}
