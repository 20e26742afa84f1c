#include "UniverseView.h"

#include "CellGrid.h"
#include "Controls.h"
#include "Surface.h"

void UniverseView::attach(Surface *surface, universe::Universe &universe)
{
    surface_ = surface;
    universe_ = &universe;
    surface_->setCatchUp([this] { universe_->showMarkers(); });
    surface_->reserveShapes(1 + universe::MarkerCount);  // Cella(0) and the markers
    templateShape_ = surface_->addSquare(QRect(272, 272, Pitch, Pitch), toQColor(universe::LiveColor), false,
                                         surface_->background(), false);
}

void UniverseView::createMarker(int k, int x, int y, universe::Rgb color)
{
    // A copy of the template Cella(0), whose size is the pitch.
    const QSize pitch = surface_->shapeRect(templateShape_).size();
    const int id = surface_->addCopy(templateShape_, QPoint(x * pitch.width(), y * pitch.height()));
    surface_->setShapeColor(id, toQColor(color));
    if (k == 1)
        firstMarkerShape_ = id;
}

void UniverseView::setMarkerVisible(int k, bool visible)
{
    surface_->setShapeVisible(shapeOf(k), visible);
}

// A word of markers is a run of consecutive squares: the markers of rows
// 64 i to 64 i + 63 of column x, whose first is marker x * 181 + 64 i + 1.
void UniverseView::setMarkersVisible(int x, int i, std::uint64_t changed, std::uint64_t visible)
{
    surface_->setShapesVisible(shapeOf(universe::markerIndex(x, i * 64)), changed, visible);
}

// Column by column: the markers of a column are a run of 181 squares, its
// three words of bits one index apart.
void UniverseView::setChangedMarkers(const universe::Bits &changed, const universe::Bits &visible)
{
    // A run with little moving changes a few columns a generation.
    static_assert(universe::Words == 3, "a column is three words");
    for (int x = 0; x <= universe::Last; ++x)
        if (changed.w[0][x] | changed.w[1][x] | changed.w[2][x])
            surface_->setShapesVisible(shapeOf(universe::markerIndex(x, 0)), &changed.w[0][x], &visible.w[0][x],
                                       universe::Words, universe::PaddedSide);
}

void UniverseView::markersFellBehind()
{
    surface_->catchUpLater();
}

void UniverseView::setMarkerColor(int k, universe::Rgb color)
{
    surface_->setShapeColor(shapeOf(k), toQColor(color));
}

bool UniverseView::markerVisible(int k) const
{
    universe_->showMarkers();
    return surface_->isShapeVisible(shapeOf(k));
}

QColor UniverseView::markerColor(int k) const
{
    universe_->showMarkers();
    return surface_->shapeColor(shapeOf(k));
}

// The template's size is the pitch.
QPoint UniverseView::cellUnder(QPointF position) const
{
    return cellAt(position, surface_->shapeRect(templateShape_).size());
}
