#include "screenfit.h"

#include <QKeySequence>
#include <QScreen>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

void resizeWithinScreen(QWidget *window, QSize usual)
{
    // Room for the window manager's frame and a panel.
    QRect room;
    if (QScreen *s = window->screen()) {
        room = s->availableGeometry();
        usual = usual.boundedTo(room.size() - QSize(40, 60));
    }
    window->resize(usual);
    // Centred on the window it was opened from, and kept on the screen.
    if (QWidget *parent = window->parentWidget()) {
        const QRect over = parent->window()->frameGeometry();
        QRect r(QPoint(0, 0), window->size());
        r.moveCenter(over.center());
        if (room.isValid()) {
            r.moveLeft(qBound(room.left(), r.left(), qMax(room.left(), room.right() - r.width())));
            r.moveTop(qBound(room.top(), r.top(), qMax(room.top(), room.bottom() - r.height())));
        }
        window->move(r.topLeft());
    }
}

namespace {

// An Escape that reaches the window itself (no child took it, and the window
// was not yet the active one when the shortcut would have fired) closes it too.
class EscapeCloses : public QObject
{
public:
    explicit EscapeCloses(QWidget *window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                m_window->close();
                return true;
            }
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

void closeOnEscape(QWidget *window)
{
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    esc->setObjectName(QStringLiteral("closeOnEscape"));
    esc->setContext(Qt::WindowShortcut);
    QObject::connect(esc, &QShortcut::activated, window, &QWidget::close);
    window->installEventFilter(new EscapeCloses(window));
}

void bringForward(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}
