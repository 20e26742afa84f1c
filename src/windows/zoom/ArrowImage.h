#pragma once

#include <QImage>
#include <QWidget>

// An image control: shows a picture, reports press, release and click, and can
// draw a single-line border around itself.
class ArrowImage : public QWidget {
    Q_OBJECT

public:
    ArrowImage(const QImage &picture, QWidget *parent = nullptr);

    const QImage &picture() const { return picture_; }
    bool hasBorder() const { return bordered_; }
    void setBorder(bool bordered);

signals:
    void pressed();
    void released();
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage picture_;
    bool bordered_ = false;
    bool leftDown_ = false;
};
