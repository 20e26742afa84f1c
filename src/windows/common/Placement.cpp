#include "Placement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

QPoint centredTopLeft(QSize size, const QRect &available)
{
    const QPoint centred = available.center() - QPoint(size.width() / 2, size.height() / 2);
    return QPoint(std::max(centred.x(), available.left()), std::max(centred.y(), available.top()));
}

void centreOnItsScreen(QWidget *window)
{
    if (QScreen *screen = window->screen())
        window->move(centredTopLeft(window->size(), screen->availableGeometry()));
}
