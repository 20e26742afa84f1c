#include "UniverseView.h"

#include "CellGrid.h"
#include "Controls.h"
#include "Surface.h"

void UniverseView::attach(Surface *surface, universe::Universe &universe)
{
    surface_ = surface;
    universe_ = &universe;
    surface_->reserveShapes(1 + universe::MarkerCount);  // Cella(0) and the markers
    templateShape_ = surface_->addSquare(QRect(272, 272, Pitch, Pitch), toQColor(universe::LiveColor), false,
                                         surface_->background(), false);
    // The squares in marker order, each a copy of the template, whose size is the pitch.
    const QSize pitch = surface_->shapeRect(templateShape_).size();
    firstMarkerShape_ = surface_->shapeCount();
    for (int x = 0; x <= universe::Last; ++x)
        for (int y = 0; y <= universe::Last; ++y) {
            const int id = surface_->addCopy(templateShape_, QPoint(x * pitch.width(), y * pitch.height()));
            surface_->setShapeColor(id, toQColor(universe.markerColor(x, y)));
            surface_->setShapeVisible(id, universe.markerShown(x, y));
        }
    universe.takeChanges();  // the squares show them already
    universe.setChangeNotice([this] { surface_->catchUpLater(); });
    surface_->setCatchUp([this] { takeChanges(); });
}

// Column by column: the markers of a column are a run of 181 squares, its
// three words of bits one index apart. A run with little moving changes a few
// columns a generation.
void UniverseView::takeChanges() const
{
    if (!universe_->hasChanges())
        return;
    const universe::Changes changes = universe_->takeChanges();
    if (changes.mode)
        colourFrame();
    const universe::Bits shown = universe_->shownMarkers();
    const universe::Bits &changed = changes.cells;
    static_assert(universe::Words == 3, "a column is three words");
    for (int x = 0; x <= universe::Last; ++x)
        if (changed.w[0][x] | changed.w[1][x] | changed.w[2][x])
            surface_->setShapesVisible(shapeOf(universe::markerIndex(x, 0)), &changed.w[0][x], &shown.w[0][x],
                                       universe::Words, universe::PaddedSide);
}

void UniverseView::colourFrame() const
{
    auto colour = [&](int x, int y) {
        surface_->setShapeColor(shapeOf(universe::markerIndex(x, y)), toQColor(universe_->markerColor(x, y)));
    };
    for (int i = 0; i <= universe::Last; ++i) {
        colour(0, i);
        colour(universe::Last, i);
        colour(i, 0);
        colour(i, universe::Last);
    }
}

bool UniverseView::markerVisible(int k) const
{
    takeChanges();
    return surface_->isShapeVisible(shapeOf(k));
}

QColor UniverseView::markerColor(int k) const
{
    takeChanges();
    return surface_->shapeColor(shapeOf(k));
}

// The template's size is the pitch.
QPoint UniverseView::cellUnder(QPointF position) const
{
    return cellAt(position, surface_->shapeRect(templateShape_).size());
}
