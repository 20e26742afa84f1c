#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <cmath>

// The cell under a position of a drawing area whose cells lie on a regular
// pitch: column x / pitch width, row y / pitch height, both rounded down, so
// that a position left of or above the first cell gives -1, not 0.
inline QPoint cellAt(QPointF position, QSize pitch)
{
    return QPoint(int(std::floor(position.x() / pitch.width())),
                  int(std::floor(position.y() / pitch.height())));
}
