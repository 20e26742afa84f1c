#include "Selection.h"

#include "Surface.h"

#include <algorithm>

namespace {

enum { Layer = 0 };

universe::CellPoint clamped(QPoint cell)
{
    return {std::clamp(cell.x(), 0, int(universe::Last)), std::clamp(cell.y(), 0, int(universe::Last))};
}

}  // namespace

Selection::Selection(Surface &surface, int pitch) : surface_(surface), pitch_(pitch) {}

void Selection::setSelecting(bool selecting)
{
    selecting_ = selecting;
    corner_.reset();
}

void Selection::set(std::optional<universe::CellRect> rect)
{
    rect_ = rect;
    corner_.reset();
    show();
}

void Selection::markFrom(QPoint cell)
{
    const universe::CellPoint at = clamped(cell);
    corner_ = QPoint(at.x, at.y);
    rect_ = universe::CellRect{at.x, at.y, 1, 1};
    show();
}

void Selection::markTo(QPoint cell)
{
    if (!corner_)
        return;
    rect_ = universe::CellRect::spanning(clamped(*corner_), clamped(cell));
    show();
}

// Black and white by turns: half of it stands out on a live cell, a dead one
// and the red frame alike.
void Selection::show()
{
    Surface::Overlay overlay;
    if (rect_) {
        overlay.outline = QRect(rect_->left * pitch_, rect_->top * pitch_, rect_->width * pitch_,
                                rect_->height * pitch_) &
                          QRect(QPoint(0, 0), surface_.drawingArea());
        overlay.outlineColors[0] = Qt::black;
        overlay.outlineColors[1] = Qt::white;
    }
    surface_.setOverlay(Layer, std::move(overlay));
}
