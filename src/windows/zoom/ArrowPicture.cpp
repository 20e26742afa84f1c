#include "ArrowPicture.h"

#include <QPainter>
#include <QPolygon>

namespace {

enum { Size = 32 };

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Face(192, 192, 192);
const QColor Shadow(128, 128, 128);

// The sixteen colours of the classic palette; the pictures use four of them.
QList<QRgb> sixteenColours()
{
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// The raised button: black outline, white top and left inner edges, grey
// bottom and right inner edges two pixels wide, light grey face.
void drawButton(QPainter &p)
{
    p.fillRect(0, 0, Size, Size, Face);
    p.setPen(Black);
    p.drawRect(0, 0, Size - 1, Size - 1);
    p.setPen(White);
    p.drawLine(1, 1, Size - 3, 1);
    p.drawLine(1, 1, 1, Size - 3);
    p.setPen(Shadow);
    p.drawLine(1, Size - 2, Size - 2, Size - 2);
    p.drawLine(2, Size - 3, Size - 3, Size - 3);
    p.drawLine(Size - 2, 1, Size - 2, Size - 2);
    p.drawLine(Size - 3, 2, Size - 3, Size - 3);
}

// One edge of the triangle: the edges that face the light (top left) are white,
// the others black, so the triangle looks raised like the button. Each edge is
// two pixels wide, the second line towards the inside of the triangle, so the
// white edges stand out on the light grey face.
void drawEdge(QPainter &p, QPoint from, QPoint to, QPoint inward, bool lit)
{
    p.setPen(lit ? White : Black);
    p.drawLine(from, to);
    p.drawLine(from + inward, to + inward);
}

}  // namespace

QImage arrowPicture(ArrowDirection direction)
{
    QImage image(Size, Size, QImage::Format_RGB32);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        drawButton(p);

        // Each triangle is 17 pixels across its base and 9 deep, centred on the face.
        switch (direction) {
        case ArrowDirection::Up: {
            const QPoint apex(15, 10), left(7, 21), right(23, 21);
            drawEdge(p, apex, left, {1, 0}, true);
            drawEdge(p, apex, right, {-1, 0}, false);
            drawEdge(p, left, right, {0, -1}, false);
            break;
        }
        case ArrowDirection::Down: {
            const QPoint apex(15, 21), left(7, 10), right(23, 10);
            drawEdge(p, left, right, {0, 1}, true);
            drawEdge(p, left, apex, {1, 0}, true);
            drawEdge(p, right, apex, {-1, 0}, false);
            break;
        }
        case ArrowDirection::Left: {
            const QPoint apex(10, 15), top(21, 7), bottom(21, 23);
            drawEdge(p, apex, top, {0, 1}, true);
            drawEdge(p, apex, bottom, {0, -1}, false);
            drawEdge(p, top, bottom, {-1, 0}, false);
            break;
        }
        case ArrowDirection::Right: {
            const QPoint apex(21, 15), top(10, 7), bottom(10, 23);
            drawEdge(p, top, bottom, {1, 0}, true);
            drawEdge(p, top, apex, {0, 1}, true);
            drawEdge(p, bottom, apex, {0, -1}, false);
            break;
        }
        }
    }
    return image.convertToFormat(QImage::Format_Indexed8, sixteenColours(), Qt::ThresholdDither);
}
