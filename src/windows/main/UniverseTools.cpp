#include "UniverseTools.h"

#include "CellGrid.h"
#include "Controls.h"
#include "PatternTransfer.h"
#include "Surface.h"
#include "UniverseLink.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

using universe::Turn;

UniverseTools::UniverseTools(Host &host, Surface &surface, universe::Universe &universe, int pitch)
    : QObject(host.window()),
      host_(host),
      surface_(surface),
      universe_(universe),
      pitch_(pitch),
      preview_(surface, universe, pitch),
      lastCell_(surface.keyboardCursor() ? surface.keyboardCursor()->cell() : QPoint(0, 0))
{
    connect(&surface, &Surface::moved, this, &UniverseTools::moved);
    qApp->installEventFilter(this);
}

QString UniverseTools::title() const
{
    return preview_.active() ? preview_.title() : QString();
}

QPoint UniverseTools::cellOf(QPointF position) const
{
    return cellAt(position, QSize(pitch_, pitch_));
}

bool UniverseTools::pressed(Qt::MouseButton button, QPoint cell)
{
    if (preview_.active()) {
        if (button == Qt::LeftButton) {
            preview_.moveTo(cell);
            place();
        } else {
            endPaste();
        }
        return true;
    }
    return false;
}

void UniverseTools::moved(QPointF position)
{
    lastCell_ = cellOf(position);
    if (preview_.active())
        preview_.moveTo(lastCell_);
}

// Keys while the universe takes presses. Letters count with or without Shift,
// as do ">" and "<", which most keyboards type with it.
bool UniverseTools::key(const QKeyEvent &event, QObject *, bool act)
{
    if (!surface_.isEnabled())
        return false;
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier;
    const bool typed = plain || mods == Qt::ShiftModifier;
    const int k = event.key();
    const auto turnKey = [&]() -> std::optional<Turn> {
        if (!typed)
            return std::nullopt;
        switch (k) {
        case Qt::Key_X:
            return Turn::FlipLeftRight;
        case Qt::Key_Y:
            return Turn::FlipTopBottom;
        case Qt::Key_Greater:
        case Qt::Key_Period:
            return Turn::Clockwise;
        case Qt::Key_Less:
        case Qt::Key_Comma:
            return Turn::Anticlockwise;
        default:
            return std::nullopt;
        }
    };
    const auto run = [act](auto &&action) {
        if (act)
            action();
        return true;
    };

    if (k == Qt::Key_V && mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return run([&] { startPaste(); });
    if (preview_.active()) {
        if (const auto turn = turnKey())
            return run([&] { preview_.turn(*turn); });
        if (k == Qt::Key_M && typed)
            return run([&] {
                preview_.nextMode();
                host_.toolsChanged();
            });
        if ((k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter) && plain)
            return run([&] {
                if (!event.isAutoRepeat())
                    place();
            });
        if (k == Qt::Key_Escape && plain)
            return run([&] { endPaste(); });
    }
    return false;
}

// A key the tools use is claimed at the shortcut stage, so that no shortcut of
// the window takes it, and then done as it arrives. Only keys meant for the
// window of the universe count.
bool UniverseTools::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != host_.window())
            break;
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        const bool press = event->type() == QEvent::KeyPress;
        if (!key(*keyEvent, watched, press))
            break;
        event->accept();
        return true;
    }
    case QEvent::EnabledChange:
        // A run or another window ends the preview.
        if (watched == &surface_ && !surface_.isEnabled() && preview_.active())
            endPaste();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void UniverseTools::startPaste()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    const QByteArray text = data ? data->text().toUtf8() : QByteArray();
    std::vector<pattern::Cell> read;
    const QString refusal = ReadPatternTextCells(host_.universeLink(), text, read);
    if (!refusal.isEmpty()) {
        showWarning(host_.window(), refusal);
        return;
    }
    std::vector<universe::CellPoint> cells;
    cells.reserve(read.size());
    for (const pattern::Cell &c : read)
        cells.push_back({c.x, c.y});
    universe::Stamp stamp = universe::Stamp::fromCells(cells);
    if (stamp.empty())
        return;
    preview_.start(std::move(stamp), lastCell_);
    host_.toolsChanged();
}

void UniverseTools::place()
{
    const universe::Bits cells = preview_.placed();
    endPaste();
    change(cells);
}

void UniverseTools::endPaste()
{
    preview_.end();
    host_.toolsChanged();
}

void UniverseTools::change(const universe::Bits &cells)
{
    universe::Universe::State state = universe_.state();
    if (state.cells == cells)
        return;
    host_.universeLink().universeWillChange();
    state.cells = cells;
    universe_.restore(state);
}
