/*
 * Carries out the Operator calls on the main window's widgets: modal message boxes over m_window,
 * a busy frame, a progress bar and two optional line edits. The frame, the bar and the edits are
 * held by QPointer, so a call on one that is unset or deleted does nothing.
 */
#include "guioperator.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QWidget>

#include <utility>

GuiOperator::GuiOperator(QWidget *window, QWidget *busyFrame, QProgressBar *progressBar)
    : m_window(window), m_busy(busyFrame), m_progress(progressBar)
{
}

void GuiOperator::alert(const QString &text)
{
    // Stored before the box blocks, for takeLastAlert to pick up later.
    m_lastAlert = text;
    QMessageBox box(QMessageBox::Critical, text::appTitle, text, QMessageBox::Ok, m_window);
    box.setObjectName(QStringLiteral("alert"));
    box.exec();
}

void GuiOperator::notice(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, text::appTitle, text, QMessageBox::Ok, m_window);
    box.setObjectName(QStringLiteral("notice"));
    box.exec();
}

bool GuiOperator::confirm(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, text::appTitle, text,
                    QMessageBox::Ok | QMessageBox::Cancel, m_window);
    box.setObjectName(QStringLiteral("confirm"));
    box.setDefaultButton(QMessageBox::Ok);
    // Only Ok gives true; Cancel or Escape gives false.
    return box.exec() == QMessageBox::Ok;
}

void GuiOperator::setBusy(bool busy)
{
    if (!m_busy)
        return;
    // Shape1 and the caption Label34 inside it.
    m_busy->setVisible(busy);
    // Children are shown and hidden one by one as well, since a child hidden on its own stays
    // hidden when its parent is shown.
    for (QWidget *child : m_busy->findChildren<QWidget *>())
        child->setVisible(busy);
}

void GuiOperator::progress(int done, int total)
{
    if (!m_progress)
        return;
    // A total of zero or less resets the bar and hides it.
    if (total <= 0) {
        m_progress->setRange(0, 1);
        m_progress->setValue(0);
        m_progress->setVisible(false);
        return;
    }
    m_progress->setVisible(true);
    m_progress->setRange(0, total);
    // done is capped at total, so 12 of 10 shows a full bar.
    m_progress->setValue(qMin(done, total));
}

void GuiOperator::showExportFileIn(QLineEdit *edit) { m_exportFile = edit; }
void GuiOperator::showMemoryAddressIn(QLineEdit *edit) { m_address = edit; }

void GuiOperator::showExportFile(const QString &path)
{
    if (m_exportFile)
        m_exportFile->setText(path);
}

void GuiOperator::showMemoryAddress(const QString &address)
{
    if (m_address)
        m_address->setText(address);
}

QString GuiOperator::takeLastAlert()
{
    // Hands back the text and clears it, so a second call returns empty.
    return std::exchange(m_lastAlert, QString());
}
