#include "ArrowImage.h"

#include <QMouseEvent>
#include <QPainter>

ArrowImage::ArrowImage(const QImage &picture, QWidget *parent) : QWidget(parent), picture_(picture)
{
    setFixedSize(picture.size());
}

void ArrowImage::setBorder(bool bordered)
{
    if (bordered_ == bordered)
        return;
    bordered_ = bordered;
    update();
}

// The border takes the outermost pixel line of the control, and the picture
// moves inside it by one pixel, which makes the arrow look pushed in.
void ArrowImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!bordered_) {
        p.drawImage(0, 0, picture_);
        return;
    }
    p.fillRect(rect(), palette().color(QPalette::Button));
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.setClipRect(inner);
    p.drawImage(inner.topLeft(), picture_);
    p.setClipping(false);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ArrowImage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        leftDown_ = true;
    emit pressed();
}

// A click is the left button pressed and released over the picture.
void ArrowImage::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = event->button() == Qt::LeftButton && leftDown_
                       && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        leftDown_ = false;
    emit released();
    if (click)
        emit clicked();
}
