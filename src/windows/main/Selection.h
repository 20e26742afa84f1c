#pragma once

#include "PatternStamp.h"

#include <QPoint>
#include <functional>
#include <optional>

class Surface;

// A rectangle of cells to work on, shown by an outline on its border cells'
// outer pixels, so that every cell's centre stays in view. It is marked from
// one corner (a press, or Space at the keyboard cursor) to the other (a drag,
// or a second Space); while the first corner is down, every move takes the
// other corner along. On the cyclic universe it may wrap across an edge.
class Selection {
public:
    Selection(Surface &surface, int pitch);

    // Whether presses on the universe select rather than toggle cells.
    bool selecting() const { return selecting_; }
    void setSelecting(bool selecting);

    const std::optional<universe::CellRect> &rect() const { return rect_; }
    void set(std::optional<universe::CellRect> rect);

    bool marking() const { return corner_.has_value(); }
    void markFrom(QPoint cell);
    void markTo(QPoint cell);
    void endMarking() { corner_.reset(); }

    // Told of every change of the rectangle.
    void setChangeListener(std::function<void(const std::optional<universe::CellRect> &)> listener)
    {
        changed_ = std::move(listener);
    }

private:
    void show();

    Surface &surface_;
    int pitch_;
    bool selecting_ = false;
    std::optional<universe::CellRect> rect_;
    std::optional<QPoint> corner_;
    std::function<void(const std::optional<universe::CellRect> &)> changed_;
};
