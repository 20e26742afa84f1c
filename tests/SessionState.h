#pragma once

#include "Universe.h"

#include <QList>
#include <QPoint>

// A state of the universe as a kept session holds it: the mode, the count
// and the live cells, with the live count of those cells.
inline universe::Universe::State stateWith(universe::Mode mode, std::int64_t generations, const QList<QPoint> &cells)
{
    universe::Universe::State state;
    state.mode = mode;
    state.generations = generations;
    for (const QPoint &c : cells)
        state.cells.set(c.x(), c.y(), true);
    state.liveCount = int(cells.size());
    return state;
}
