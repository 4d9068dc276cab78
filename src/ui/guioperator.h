#pragma once

#include "core/operator.h"

#include <QPointer>

class QWidget;
class QLineEdit;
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
    void showExportFile(const QString &path) override;
    void showMemoryAddress(const QString &address) override;

    // Where the export file being written and the memory address are shown.
    void showExportFileIn(QLineEdit *edit);
    void showMemoryAddressIn(QLineEdit *edit);

    // The window the message boxes belong to (they come up over it).
    void setWindow(QWidget *window) { m_window = window; }

    // The text of the last error box shown since the last call, for the
    // status line.
    QString takeLastAlert();

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_busy;
    QPointer<QProgressBar> m_progress;
    QPointer<QLineEdit> m_exportFile;
    QPointer<QLineEdit> m_address;
    QString m_lastAlert;
};
