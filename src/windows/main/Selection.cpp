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
// and the red frame alike. A rectangle that wraps is drawn as its ring is cut
// by the edges it crosses, again from the other side: no line where it goes
// on across an edge.
void Selection::show()
{
    Surface::Overlay overlay;
    if (rect_) {
        const bool wrapsAcross = rect_->right() > universe::Last, wrapsDown = rect_->bottom() > universe::Last;
        const QSize area = surface_.drawingArea();
        QRect ring(rect_->left * pitch_, rect_->top * pitch_, rect_->width * pitch_, rect_->height * pitch_);
        // Where it ends on the last cell, the ring lies on the area's last pixel.
        if (!wrapsAcross)
            ring.setRight(std::min(ring.right(), area.width() - 1));
        if (!wrapsDown)
            ring.setBottom(std::min(ring.bottom(), area.height() - 1));
        const int side = universe::Side * pitch_;
        for (const int dx : {0, side})
            for (const int dy : {0, side})
                if ((dx == 0 || wrapsAcross) && (dy == 0 || wrapsDown))
                    overlay.outlines.push_back(ring.translated(-dx, -dy));
        overlay.outlineColors[0] = Qt::black;
        overlay.outlineColors[1] = Qt::white;
    }
    surface_.setOverlay(Layer, std::move(overlay));
    if (changed_)
        changed_(rect_);
}
