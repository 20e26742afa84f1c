#pragma once

#include "Universe.h"

#include <QString>
#include <vector>

// The picture as the window keeps it, with no window: every marker's
// visibility and colour, by marker index. It is made from the universe once,
// as the window makes its squares, and after that it changes only by the
// changes the universe records, taken as the window takes them: each changed
// cell's marker shown as the universe now shows it, and after a change of
// mode the frame's markers coloured anew.
class MarkerPicture {
public:
    struct Marker {
        bool visible = false;
        universe::Rgb color = 0;
        bool operator==(const Marker &) const = default;
    };

    explicit MarkerPicture(universe::Universe &u) : u_(u)
    {
        for (int x = 0; x <= universe::Last; ++x)
            for (int y = 0; y <= universe::Last; ++y)
                markers[universe::markerIndex(x, y)] = {u.markerShown(x, y), u.markerColor(x, y)};
        u.takeChanges();
        u.setChangeNotice([this] { ++notices; });
    }

    // Takes the changes recorded since the last time, shows them and gives them.
    universe::Changes take()
    {
        universe::Changes changes = u_.takeChanges();
        if (changes.mode)
            for (int x = 0; x <= universe::Last; ++x)
                for (int y = 0; y <= universe::Last; ++y)
                    if (universe::onFrame(x, y))
                        markers[universe::markerIndex(x, y)].color = u_.markerColor(x, y);
        const universe::Bits shown = u_.shownMarkers();
        for (int x = 0; x <= universe::Last; ++x)
            for (int y = 0; y <= universe::Last; ++y)
                if (changes.cells.test(x, y))
                    markers[universe::markerIndex(x, y)].visible = shown.test(x, y);
        return changes;
    }

    const Marker &at(int x, int y) const { return markers[universe::markerIndex(x, y)]; }

    // The first marker that shows otherwise than the universe says, or an empty text.
    QString difference() const
    {
        for (int x = 0; x <= universe::Last; ++x)
            for (int y = 0; y <= universe::Last; ++y)
                if (at(x, y) != Marker{u_.markerShown(x, y), u_.markerColor(x, y)})
                    return QStringLiteral("marker of (%1, %2)").arg(x).arg(y);
        return {};
    }

    std::vector<Marker> markers = std::vector<Marker>(universe::MarkerCount + 1);  // element 0 unused
    int notices = 0;  // the universe's notices of a first change

private:
    universe::Universe &u_;
};

// The cells of `changes`, by column then row.
inline std::vector<std::pair<int, int>> changedCells(const universe::Changes &changes)
{
    std::vector<std::pair<int, int>> cells;
    for (int x = 0; x < universe::PaddedSide; ++x)
        for (int y = 0; y < 64 * universe::Words; ++y)
            if (changes.cells.w[y >> 6][x] >> (y & 63) & 1)
                cells.emplace_back(x, y);
    return cells;
}
