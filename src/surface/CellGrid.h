#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <cmath>

// The cell under a position of a drawing area whose cells lie on a regular
// pitch: positions left of or above the origin give negative cells.
inline QPoint cellAt(QPointF position, QSize pitch)
{
    return QPoint(int(std::floor(position.x() / pitch.width())), int(std::floor(position.y() / pitch.height())));
}
