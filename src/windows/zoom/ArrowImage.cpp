#include "ArrowImage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ArrowImage::ArrowImage(const QImage &picture, QWidget *parent) : QWidget(parent), picture_(picture)
{
    setFixedSize(picture.size());
    // Tab only: a click must not leave a focus frame on the picture.
    setFocusPolicy(Qt::TabFocus);
}

void ArrowImage::click()
{
    emit pressed();
    emit released();
    emit clicked();
}

void ArrowImage::setBorder(bool bordered)
{
    if (bordered_ == bordered)
        return;
    bordered_ = bordered;
    update();
}

// The border takes the outermost pixel line of the control, and the picture
// moves inside it by one pixel, which makes the arrow look pushed in. The
// focus, which only the keyboard gives, is a dotted frame on the face.
void ArrowImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (bordered_) {
        p.fillRect(rect(), palette().color(QPalette::Button));
        const QRect inner = rect().adjusted(1, 1, -1, -1);
        p.setClipRect(inner);
        p.drawImage(inner.topLeft(), picture_);
        p.setClipping(false);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    } else {
        p.drawImage(0, 0, picture_);
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(4, 4, -5, -5));
    }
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

// The space bar works as the left button, held and let go; its repeats while
// held are not presses of their own.
void ArrowImage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat() && !spaceDown_) {
        spaceDown_ = true;
        emit pressed();
    }
}

void ArrowImage::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Space || event->isAutoRepeat() || !spaceDown_) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    spaceDown_ = false;
    emit released();
    emit clicked();
}

void ArrowImage::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

// Focus leaving while the space bar is held lets the arrow go without a click.
void ArrowImage::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    if (spaceDown_) {
        spaceDown_ = false;
        emit released();
    }
    update();
}
