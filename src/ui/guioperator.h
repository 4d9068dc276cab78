#pragma once

#include "core/operator.h"

#include <QPointer>

class QWidget;
class QProgressBar;

// The operator as the main window meets him: message boxes under the
// program's title, the busy caption, the download progress bar.
class GuiOperator : public Operator
{
public:
    GuiOperator(QWidget *window, QWidget *busyFrame, QProgressBar *progressBar);

    void alert(const QString &text) override;
    void notice(const QString &text) override;
    bool confirm(const QString &text) override;
    void setBusy(bool busy) override;
    void progress(int done, int total) override;

    // The text of the last error box shown since the last call, for the
    // status line.
    QString takeLastAlert();

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_busy;
    QPointer<QProgressBar> m_progress;
    QString m_lastAlert;
};
