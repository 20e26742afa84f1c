#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

class Surface;

// What assistive technology finds of a drawing surface: a canvas named and
// described by its window, and, when the surface has a keyboard cursor, one
// child, the cell under the cursor, named by the window's cell description
// ("column 90, row 90, dead") and focused while the surface has the focus.
// The cells are far too many to be children of their own.
class SurfaceAccessible : public QAccessibleWidget {
public:
    explicit SurfaceAccessible(Surface *surface);
    ~SurfaceAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // The cell under the keyboard cursor; null when the surface has no cursor.
    QAccessibleInterface *cursorCell() const;

private:
    Surface *surface() const;

    mutable QAccessible::Id cellId_ = 0;
};

// Makes every Surface show itself through SurfaceAccessible; the first call
// does it, the others nothing.
void installSurfaceAccessibility();

// Tells assistive technology about the cell under the surface's cursor: that it
// took the focus (QAccessible::Focus), or that it is another cell or changed
// its state (QAccessible::NameChanged).
void announceCursorCell(Surface *surface, QAccessible::Event event);
