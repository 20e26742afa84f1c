/*
 * Presents a surface's keyboard cursor to assistive technology as one accessible cell. The factory
 * gives a Surface its SurfaceAccessible, which creates the cell object on first demand and keeps
 * only its id; the child, hit-test and focus queries go through cursorCell(). The cell stores no
 * position: its name, rectangle and state are read from the surface at each query, so they follow
 * the cursor. installSurfaceAccessibility() has to run before announceCursorCell() can find a
 * SurfaceAccessible to announce from.
 */
#include "SurfaceAccessible.h"

#include "Surface.h"

#include <QPointer>
#include <QWindow>

namespace {

// The cell under a surface's keyboard cursor. One object follows the cursor
// from cell to cell, so a screen reader hears each new cell as a change of
// the focused object's name.
class CursorCellAccessible : public QAccessibleInterface {
public:
    explicit CursorCellAccessible(Surface *surface) : surface_(surface) {}

    // Turns false once the surface is destroyed, as the QPointer then reads null, or while it has
    // no cursor; text(), rect() and state() then return empty values.
    bool isValid() const override { return surface_ && surface_->keyboardCursor(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return surface_ ? surface_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return surface_ ? QAccessible::queryAccessibleInterface(surface_.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return QString();
        return surface_->cellDescription(surface_->keyboardCursor()->cell());
    }
    void setText(QAccessible::Text, const QString &) override {}

    // The cell's own pixels on the screen, inside the cursor's outline.
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        // The outline lies one pixel outside the cell: an outline at (9, 9) of 12 x 12 gives a
        // cell at (10, 10) of 10 x 10. Adding the contents rectangle's corner, (2, 2) with the
        // 2-pixel border, turns drawing-area pixels into widget ones.
        const QRect cell = surface_->keyboardCursor()->outline().adjusted(1, 1, -1, -1);
        return QRect(surface_->mapToGlobal(cell.topLeft() + surface_->contentsRect().topLeft()),
                     cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.focusable = true;
        state.focused = surface_->hasFocus();
        state.disabled = !surface_->isEnabled();
        state.invisible = !surface_->isVisible();
        return state;
    }

private:
    QPointer<Surface> surface_;
};

QAccessibleInterface *surfaceFactory(const QString &className, QObject *object)
{
    // Qt also asks with the names of base classes, so a subclass of Surface gets here too; null
    // leaves the object to other factories.
    if (className == QLatin1String("Surface") && object && object->isWidgetType())
        return new SurfaceAccessible(static_cast<Surface *>(object));
    return nullptr;
}

}  // namespace

SurfaceAccessible::SurfaceAccessible(Surface *surface) : QAccessibleWidget(surface, QAccessible::Canvas) {}

SurfaceAccessible::~SurfaceAccessible()
{
    // The cell has no QObject whose destruction would remove it, so it is deleted here through its
    // id.
    if (cellId_)
        QAccessible::deleteAccessibleInterface(cellId_);
}

Surface *SurfaceAccessible::surface() const
{
    return static_cast<Surface *>(widget());
}

QAccessibleInterface *SurfaceAccessible::cursorCell() const
{
    if (!surface()->keyboardCursor())
        return nullptr;
    // Id 0 means not yet registered. Registering hands the object to Qt's accessibility cache, and
    // later calls return that same object.
    if (!cellId_)
        cellId_ = QAccessible::registerAccessibleInterface(new CursorCellAccessible(surface()));
    return QAccessible::accessibleInterface(cellId_);
}

int SurfaceAccessible::childCount() const
{
    return cursorCell() ? 1 : 0;
}

QAccessibleInterface *SurfaceAccessible::child(int index) const
{
    return index == 0 ? cursorCell() : nullptr;
}

int SurfaceAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Without the null test, a null child would equal the null cell of a surface without a cursor
    // and get index 0.
    return child && child == cursorCell() ? 0 : -1;
}

QAccessibleInterface *SurfaceAccessible::childAt(int x, int y) const
{
    QAccessibleInterface *cell = cursorCell();
    return cell && cell->rect().contains(x, y) ? cell : nullptr;
}

QAccessibleInterface *SurfaceAccessible::focusChild() const
{
    return surface()->hasFocus() ? cursorCell() : nullptr;
}

void installSurfaceAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(surfaceFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void announceCursorCell(Surface *surface, QAccessible::Event event)
{
    // Spares building accessible objects while no assistive technology is listening.
    if (!QAccessible::isActive())
        return;
    auto *accessible = dynamic_cast<SurfaceAccessible *>(QAccessible::queryAccessibleInterface(surface));
    if (QAccessibleInterface *cell = accessible ? accessible->cursorCell() : nullptr) {
        QAccessibleEvent announcement(cell, event);
        QAccessible::updateAccessibility(&announcement);
    }
}
