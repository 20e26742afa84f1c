#include "UniverseTools.h"

#include "CellGrid.h"
#include "Controls.h"
#include "PatternFormat.h"
#include "PatternTransfer.h"
#include "Surface.h"
#include "EditableUniverse.h"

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
      selection_(surface, pitch),
      lastCell_(surface.keyboardCursor() ? surface.keyboardCursor()->cell() : QPoint(0, 0))
{
    connect(&surface, &Surface::moved, this, &UniverseTools::moved);
    connect(&surface, &Surface::released, this, [this](Qt::MouseButton button) { released(button); });
    qApp->installEventFilter(this);
}

QString UniverseTools::title() const
{
    if (preview_.active())
        return preview_.title();
    return selection_.selecting() ? QStringLiteral("select") : QString();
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
    if (!selection_.selecting() || button != Qt::LeftButton)
        return false;
    selection_.markFrom(cell);
    return true;
}

void UniverseTools::moved(QPointF position)
{
    lastCell_ = cellOf(position);
    if (preview_.active())
        preview_.moveTo(lastCell_);
    else if (selection_.marking())
        selection_.markTo(lastCell_);
}

void UniverseTools::released(Qt::MouseButton button)
{
    if (button == Qt::LeftButton && selection_.selecting() && selection_.marking() && !preview_.active())
        selection_.endMarking();
}

// Keys while the universe takes presses. Letters count with or without Shift,
// as do ">" and "<", which most keyboards type with it.
bool UniverseTools::key(const QKeyEvent &event, QObject *receiver, bool act)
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
        return false;
    }

    if (k == Qt::Key_S && typed)
        return run([&] { toggleSelecting(); });
    if (k == Qt::Key_A && mods == Qt::ControlModifier)
        return run([&] { selectLive(); });
    if (k == Qt::Key_5 && mods == Qt::ControlModifier)
        return run([&] { fill(); });
    // The keyboard's corners, at the cursor of the focused surface.
    if (selection_.selecting() && receiver == &surface_ && k == Qt::Key_Space && plain && surface_.keyboardCursor())
        return run([&] {
            if (event.isAutoRepeat())
                return;
            const QPoint cell = surface_.keyboardCursor()->cell();
            if (selection_.marking()) {
                selection_.markTo(cell);
                selection_.endMarking();
            } else {
                selection_.markFrom(cell);
            }
        });

    const std::optional<universe::CellRect> rect = selection_.rect();
    if (!rect)
        return false;
    const int orlo = universe_.Orlo();
    const universe::Bits cells = universe_.state().cells;
    if (const auto turn = turnKey())
        return run([&] { turnSelection(*turn); });
    if (k == Qt::Key_Delete && plain)
        return run([&] { change(universe::cleared(cells, orlo, *rect)); });
    if (k == Qt::Key_Delete && mods == Qt::ShiftModifier)
        return run([&] { change(universe::clearedAround(cells, orlo, *rect)); });
    if (k == Qt::Key_C && mods == Qt::ControlModifier)
        return run([&] { copySelection(); });
    if (k == Qt::Key_X && mods == Qt::ControlModifier)
        return run([&] {
            copySelection();
            change(universe::cleared(cells, orlo, *rect));
        });
    if (k == Qt::Key_Escape && plain)
        return run([&] { selection_.set(std::nullopt); });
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
        // A run or another window ends the preview and the marking of a corner.
        if (watched == &surface_ && !surface_.isEnabled()) {
            selection_.endMarking();
            if (preview_.active())
                endPaste();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void UniverseTools::startPaste()
{
    host_.clipboardPatternText([this](const QByteArray &text) { previewPaste(text); });
}

void UniverseTools::previewPaste(const QByteArray &text)
{
    std::vector<pattern::Cell> read;
    const QString refusal = readPatternTextCells(text, read);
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

void UniverseTools::toggleSelecting()
{
    selection_.setSelecting(!selection_.selecting());
    host_.toolsChanged();
}

void UniverseTools::selectLive()
{
    selection_.set(universe::liveBox(universe_.state().cells));
}

void UniverseTools::turnSelection(Turn turn)
{
    universe::CellRect rect = *selection_.rect();
    const universe::Bits cells = universe::turned(universe_.state().cells, universe_.Orlo(), rect, turn);
    selection_.set(rect);
    change(cells);
}

void UniverseTools::copySelection()
{
    const universe::CellRect rect = *selection_.rect();
    const std::string rle = pattern::formatRle(0, universe::Last, universe::Last / 2, [&](int x, int y) {
        return rect.contains(x, y) && universe_.Grid(x, y);
    });
    QApplication::clipboard()->setText(QString::fromStdString(rle));
}

// The selection, or the whole universe inside the open universe's frame.
void UniverseTools::fill()
{
    const universe::CellRect rect = selection_.rect().value_or(universe::CellRect{0, 0, universe::Side, universe::Side});
    change(universe::filledAtRandom(universe_.state().cells, universe_.Orlo(), rect, random_));
}

void UniverseTools::change(const universe::Bits &cells)
{
    universe::Universe::State state = universe_.state();
    if (state.cells == cells)
        return;
    host_.editableUniverse().willChange();
    state.cells = cells;
    universe_.restore(state);
}
