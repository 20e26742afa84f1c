#pragma once

#include "Universe.h"

#include <QColor>
#include <QPoint>
#include <QPointF>

class Surface;

// The universe as the main window's drawing surface shows it: one square per
// cell, a copy of the hidden template Cella(0) whose size is the pitch, shown
// and coloured as the universe says. It also maps the surface's pixels to
// cells, by the same pitch.
class UniverseView {
public:
    enum { Pitch = 3 };

    // Makes Cella(0) and the squares of the cells on the surface, as the
    // universe shows them now. From then on the squares take the universe's
    // changes when the surface next paints, however many were made before:
    // the universe's notice of a change asks the surface for that paint.
    void attach(Surface *surface, universe::Universe &universe);

    // What the surface shows of marker k (universe::markerIndex), with the
    // universe's changes taken first.
    bool markerVisible(int k) const;
    QColor markerColor(int k) const;

    // The cell under a position of the drawing area; may lie outside the universe.
    QPoint cellUnder(QPointF position) const;

    // Brings the squares up to date with the changes the universe recorded,
    // as the surface's next paint does first. Const: the squares belong to
    // the surface, and what they show to the universe.
    void takeChanges() const;

private:
    int shapeOf(int k) const { return firstMarkerShape_ + k - 1; }
    void colourFrame() const;

    Surface *surface_ = nullptr;
    universe::Universe *universe_ = nullptr;
    int templateShape_ = 0;  // Cella(0): hidden, its size is the pitch
    int firstMarkerShape_ = 0;
};
