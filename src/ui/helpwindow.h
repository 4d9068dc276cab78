#pragma once

#include <QWidget>

class QTextBrowser;

// The short guide that comes with the program, for when the manual's web
// address cannot be opened (or is not wanted): what each tab does, the
// download, the ports, the archive and the survey view.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
};
