#pragma once

#include "Universe.h"

#include <QColor>
#include <QPoint>
#include <QPointF>

class Surface;

// The universe as the main window's drawing surface shows it: one square per
// cell, a copy of the hidden template Cella(0) whose size is the pitch, shown
// and coloured as the universe reports. It also maps the surface's pixels to
// cells, by the same pitch.
class UniverseView : public universe::MarkerSink {
public:
    enum { Pitch = 3 };

    // Makes Cella(0) on the surface; the markers follow when the universe starts.
    // A generation's changes reach the surface when it next paints: the
    // universe's markers catch up then, a word at a time.
    void attach(Surface *surface, universe::Universe &universe);

    // What the surface shows of marker k (universe::markerIndex), the
    // universe's markers caught up first.
    bool markerVisible(int k) const;
    QColor markerColor(int k) const;

    // The cell under a position of the drawing area; may lie outside the universe.
    QPoint cellUnder(QPointF position) const;

    // MarkerSink: the universe's markers are squares on the surface.
    void createMarker(int k, int x, int y, universe::Rgb color) override;
    void setMarkerVisible(int k, bool visible) override;
    void setMarkerColor(int k, universe::Rgb color) override;
    bool takesWords() const override { return true; }
    void setMarkersVisible(int x, int i, std::uint64_t changed, std::uint64_t visible) override;
    void setChangedMarkers(const universe::Bits &changed, const universe::Bits &visible) override;
    bool catchesUp() const override { return true; }
    void markersFellBehind() override;

private:
    int shapeOf(int k) const { return firstMarkerShape_ + k - 1; }

    Surface *surface_ = nullptr;
    universe::Universe *universe_ = nullptr;
    int templateShape_ = 0;  // Cella(0): hidden, its size is the pitch
    int firstMarkerShape_ = 0;
};
