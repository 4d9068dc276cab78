#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>

// Answers the window's message boxes while a test clicks: every modal box that
// comes up is recorded (its text) and closed with `answer` (OK by default).
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok)
        : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts << box->text();
            icons << box->icon();
            if (onBox)
                onBox();
            QAbstractButton *b = box->button(m_answer);
            if (!b)
                b = box->button(QMessageBox::Ok);
            if (b)
                b->click();
            else
                box->reject();
        });
        m_timer.start(20);
    }

    QStringList texts;
    QList<QMessageBox::Icon> icons;
    // Called with each box up, before it is answered.
    std::function<void()> onBox;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};
