#pragma once

#include "Universe.h"

// What the pattern transfer and the secondary windows use of the universe
// that the main window owns: its bound as the program publishes it, its mode
// and live colour, the markers' visibility and the one way to set a cell.
class UniverseLink {
public:
    // The last index of the universe, read as a 16-bit integer from the text
    // the main window publishes at start-up ("180").
    virtual int universeBound() const = 0;
    virtual int Orlo() const = 0;
    virtual universe::Rgb Color() const = 0;
    // Marker k of cell (x, y) is k = x * (bound + 1) + y + 1.
    virtual bool markerVisible(int k) const = 0;
    virtual void CopiaEspanso(bool flag, int x, int y) = 0;

    // Said once before a whole change of the universe made of many CopiaEspanso
    // calls (a loaded pattern, the zoom window's square written back), so that
    // it can be undone as one step.
    virtual void universeWillChange() = 0;

protected:
    ~UniverseLink() = default;
};
