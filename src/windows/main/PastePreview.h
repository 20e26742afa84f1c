#pragma once

#include "PatternStamp.h"

#include <QPoint>
#include <QString>

class Surface;

// A pattern waiting to be pasted: it follows the cell it is moved to, its
// top-left there, shown on the surface as translucent cells in an outline of
// its box where it would land. It can be flipped, turned and given another
// mode before it is placed; the mode stays for the next paste.
class PastePreview {
public:
    PastePreview(Surface &surface, const universe::Universe &universe, int pitch);

    bool active() const { return active_; }
    void start(universe::Stamp stamp, QPoint cell);
    void moveTo(QPoint cell);
    void turn(universe::Turn turn);
    void nextMode();
    universe::PasteMode mode() const { return mode_; }
    QPoint cell() const { return cell_; }
    // The universe's cells with the pattern placed where it is.
    universe::Bits placed() const;
    void end();

    QString title() const;  // "paste (xor)"

private:
    void show();

    Surface &surface_;
    const universe::Universe &universe_;
    int pitch_;
    universe::Stamp stamp_;
    QPoint cell_;
    universe::PasteMode mode_ = universe::PasteMode::Or;
    bool active_ = false;
};
