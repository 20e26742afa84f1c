#pragma once

#include <QImage>
#include <QWidget>

// An image control: shows a picture, reports press, release and click, and can
// draw a single-line border around itself. Tab reaches it, and the space bar
// presses it as the left mouse button does: pressed while held, a click when
// let go.
class ArrowImage : public QWidget {
    Q_OBJECT

public:
    ArrowImage(const QImage &picture, QWidget *parent = nullptr);

    const QImage &picture() const { return picture_; }
    bool hasBorder() const { return bordered_; }
    void setBorder(bool bordered);

public slots:
    // A press and release at once, as a shortcut or a screen reader gives it.
    void click();

signals:
    void pressed();
    void released();
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QImage picture_;
    bool bordered_ = false;
    bool leftDown_ = false;
    bool spaceDown_ = false;
};
