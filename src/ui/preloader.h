#pragma once

#include <QTimer>
#include <QWidget>

// The splash window: picture, version and description for two seconds.
class Preloader : public QWidget
{
    Q_OBJECT
public:
    explicit Preloader(QWidget *parent = nullptr);

signals:
    void finished();

private:
    QTimer m_timer;
};
