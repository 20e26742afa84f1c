#pragma once

#include "SecondaryWindow.h"
#include "ZoomSquare.h"

#include <QString>
#include <cstdint>

class ArrowImage;
class QLineEdit;
class QPushButton;
class Surface;

// The zoom window "Espansione": a 25 x 25 magnified editor of the universe
// around the cell (XE, YE) of the main window. The edits stay in ZoomGrid until
// "OK" writes all 625 cells back; "Exit" drops them.
class Espanso : public SecondaryWindow, private ZoomSquare::Painter {
    Q_OBJECT

public:
    enum { ClientWidth = 306, ClientHeight = 428, Side = 25, Centre = 12 };

    explicit Espanso(MainWindowLink &main);

    // The universe bound as the main window publishes it at start-up ("180");
    // the window itself takes the bound from the universe.
    QString tag() const { return tag_; }
    void setTag(const QString &tag) { tag_ = tag; }

    // What the window holds, for reading only.
    bool zoomCell(int i, int j) const { return square_.cell(i, j); }
    std::int16_t copyBuffer(int i, int j) const { return square_.buffer(i, j); }
    Surface *surface() const { return surface_; }
    int squareShape(int i, int j) const { return templateShape_ + i * Side + j + 1; }
    int lineXShape() const { return lineX_; }
    int lineYShape() const { return lineY_; }

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void surfacePressed(Qt::MouseButton button, QPointF position);
    void surfaceMoved(QPointF position);
    void okClicked();
    void arrowPressed(int index);
    void arrowReleased(int index);

private:
    void opening();
    void placeSeamLine(int line, int centre, bool vertical);
    int pitchX() const;
    int pitchY() const;
    int universeColumn(int i) const;
    int universeRow(int j) const;
    QPoint cellUnder(QPointF position) const;
    // ZoomSquare::Painter: a square shows its cell in the live colour or the surface's back colour.
    void paintCell(int i, int j, bool live) override;

    QString tag_;
    Surface *surface_;
    int templateShape_;  // Cella(0): hidden, its size less one is the pitch
    int lineX_;
    int lineY_;
    QLineEdit *pointerX_;
    QLineEdit *pointerY_;
    ArrowImage *arrows_[4];

    ZoomSquare square_{*this};  // ZoomGrid and CopyBuffer
};
