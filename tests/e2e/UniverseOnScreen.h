#pragma once

#include "XSession.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

#include <set>
#include <utility>

// The main window's universe as the screen shows it: its live cells, read
// from the middle pixel of each cell, for a window whose client area starts
// at `origin`.
namespace universeOnScreen {

using Cells = std::set<std::pair<int, int>>;
constexpr QRgb Blue = 0xff0000ff;
constexpr int Border = 2, Pitch = 3, Side = 181;

inline QPoint cellCentre(QPoint origin, int x, int y)
{
    return origin + QPoint(Border + Pitch * x + 1, Border + Pitch * y + 1);
}

inline Cells shownCells(const QImage &screen, QPoint origin)
{
    Cells cells;
    for (int x = 0; x < Side; ++x)
        for (int y = 0; y < Side; ++y)
            if (screen.pixel(cellCentre(origin, x, y)) == Blue)
                cells.insert({x, y});
    return cells;
}

// Waits until the screen shows exactly these cells: an empty string then, or
// what it shows at the end of ten seconds.
inline QString waitForCells(XSession &x, QPoint origin, const Cells &cells)
{
    QDeadlineTimer deadline(10000);
    Cells shown;
    do {
        shown = shownCells(x.screenshot(), origin);
        if (shown == cells)
            return QString();
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    QStringList list;
    for (auto [cx, cy] : shown)
        list << QStringLiteral("%1,%2").arg(cx).arg(cy);
    return QStringLiteral("the screen shows %1").arg(list.join(' '));
}

}  // namespace universeOnScreen
