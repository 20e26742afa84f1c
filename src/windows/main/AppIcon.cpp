#include "AppIcon.h"

#include <QPainter>

// The 16 x 16 design: a black field with three rows of 2 x 2 white squares,
// the middle row offset like a small Life pattern.
QImage drawAppIcon(int size)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    const int rows[3] = {3, 7, 11};
    for (int r = 0; r < 3; ++r)
        for (int x = (r == 1 ? 3 : 1); x < 15; x += 4)
            painter.fillRect(x, rows[r], 2, 2, Qt::white);
    painter.end();
    return size == 16 ? image : image.scaled(size, size, Qt::KeepAspectRatio, Qt::FastTransformation);
}

// The window needs the 16 x 16 picture, a desktop's task list the 32 x 32;
// QIcon scales one of them for any other size. The larger installed icons are
// drawn at build time, so start-up does not pay for them.
QIcon appIcon()
{
    QIcon icon;
    for (int size : {16, 32})
        icon.addPixmap(QPixmap::fromImage(drawAppIcon(size)));
    return icon;
}
