#pragma once

#include <QWidget>

// "About": the program, its version and its maker.
class AboutWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);
};
