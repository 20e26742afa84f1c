#pragma once

#include "Universe.h"

#include <QColor>
#include <QImage>
#include <memory>
#include <string>

// Pictures of the universe as the main window draws it, for the clipboard and
// for files: 3 pixels a cell, 543 x 543, the live cells in the universe's
// colour on the window's background and, in the open universe, the frame
// red. No window is needed: a picture can be made with no display at all.

namespace picture {

enum { Pitch = 3, Size = universe::Side * Pitch };

// The colours of a picture: the background the universe is drawn on and the
// colour of its live cells (Universe::Color()); the open frame is always
// universe::FrameColor.
struct Colours {
    QColor background;
    universe::Rgb live = universe::LiveColor;
};

QImage universePicture(const universe::Bits &cells, universe::Mode mode, const Colours &colours);

// The picture as the bytes of a PNG file.
std::string pngFile(const QImage &picture);

// An animated GIF, one frame a generation, built frame by frame so that only
// the file itself is held; it plays in a loop.
class Animation {
public:
    explicit Animation(const Colours &colours, int delayMilliseconds = 50);
    ~Animation();
    Animation(const Animation &) = delete;
    Animation &operator=(const Animation &) = delete;

    void addFrame(const universe::Bits &cells, universe::Mode mode);
    // The bytes of the file; empty if the encoder failed (out of memory).
    std::string finish();

private:
    class Encoder;
    std::unique_ptr<Encoder> encoder_;
};

}  // namespace picture
