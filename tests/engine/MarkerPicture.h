#pragma once

#include "Universe.h"

#include <vector>

// The picture as the universe reports it, with no window: every marker's
// visibility and colour, by marker index.
struct MarkerPicture : universe::MarkerSink {
    struct Marker {
        bool visible = false;
        universe::Rgb color = 0;
    };
    std::vector<Marker> markers = std::vector<Marker>(universe::MarkerCount + 1);

    void createMarker(int k, int, int, universe::Rgb color) override { markers.at(k) = {false, color}; }
    void setMarkerVisible(int k, bool visible) override { markers.at(k).visible = visible; }
    void setMarkerColor(int k, universe::Rgb color) override { markers.at(k).color = color; }
    const Marker &at(int x, int y) const { return markers[universe::markerIndex(x, y)]; }
};
