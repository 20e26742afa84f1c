#include "KeyboardCursor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <algorithm>

KeyboardCursor::KeyboardCursor(const Grid &grid, QPoint start) : grid_(grid), start_(start)
{
    moveTo(start);
}

void KeyboardCursor::moveTo(QPoint cell)
{
    cell_ = QPoint(std::clamp(cell.x(), 0, grid_.cells.width() - 1),
                   std::clamp(cell.y(), 0, grid_.cells.height() - 1));
}

bool KeyboardCursor::move(int key, Qt::KeyboardModifiers modifiers)
{
    // The arrows of the numeric keypad come with the keypad modifier.
    modifiers &= ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return false;
    const int step = modifiers == Qt::ShiftModifier ? ShiftStep : 1;
    switch (key) {
    case Qt::Key_Left:
        moveTo(cell_ - QPoint(step, 0));
        return true;
    case Qt::Key_Right:
        moveTo(cell_ + QPoint(step, 0));
        return true;
    case Qt::Key_Up:
        moveTo(cell_ - QPoint(0, step));
        return true;
    case Qt::Key_Down:
        moveTo(cell_ + QPoint(0, step));
        return true;
    default:
        return false;
    }
}

QPointF KeyboardCursor::centre() const
{
    return QPointF(cell_.x() * grid_.pitch.width() + grid_.cellSize.width() / 2.0,
                   cell_.y() * grid_.pitch.height() + grid_.cellSize.height() / 2.0);
}

QRect KeyboardCursor::outline() const
{
    const QRect cell(QPoint(cell_.x() * grid_.pitch.width(), cell_.y() * grid_.pitch.height()),
                     grid_.cellSize);
    return cell.adjusted(-1, -1, 1, 1);
}

void KeyboardCursor::paint(QPainter &painter, QPoint origin) const
{
    const QRect ring = outline().translated(origin);
    auto dot = [&](int x, int y) {
        painter.fillRect(QRect(x, y, 1, 1), (x + y) % 2 ? Qt::black : Qt::yellow);
    };
    for (int x = ring.left(); x <= ring.right(); ++x) {
        dot(x, ring.top());
        dot(x, ring.bottom());
    }
    for (int y = ring.top() + 1; y < ring.bottom(); ++y) {
        dot(ring.left(), y);
        dot(ring.right(), y);
    }
}

namespace {

class LastPress : public QObject {
public:
    bool key = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            key = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            key = false;
            break;
        default:
            break;
        }
        return false;
    }
};

}  // namespace

bool keyboardInUse()
{
    static LastPress *lastPress = [] {
        auto *watcher = new LastPress;
        if (QCoreApplication *app = QCoreApplication::instance()) {
            watcher->setParent(app);
            app->installEventFilter(watcher);
        }
        return watcher;
    }();
    return lastPress->key;
}
