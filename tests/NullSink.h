#pragma once

#include "Universe.h"

// A sink for a universe whose markers nobody looks at.
struct NullSink : universe::MarkerSink {
    void createMarker(int, int, int, universe::Rgb) override {}
    void setMarkerVisible(int, bool) override {}
    void setMarkerColor(int, universe::Rgb) override {}
};
