#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The top-left corner that centres a window of `size` on the `available`
// area of a screen, but never above or left of that area: a window larger
// than the area keeps its title bar, by which it is moved, on the screen.
QPoint centredTopLeft(QSize size, const QRect &available);

class QWidget;

// Moves a window so that it is centred, as above, on the screen it is on.
void centreOnItsScreen(QWidget *window);
