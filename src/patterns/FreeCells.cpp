#include "FreeCells.h"

#include <algorithm>

namespace pattern {

void FreeCells::add(long long dx, long long dy)
{
    if (!any_) {
        any_ = true;
        firstX_ = left_ = right_ = dx;
        firstY_ = top_ = bottom_ = dy;
    }
    left_ = std::min(left_, dx);
    right_ = std::max(right_, dx);
    top_ = std::min(top_, dy);
    bottom_ = std::max(bottom_, dy);
    if (tooLargeLine_ == 0 && (right_ - left_ >= staging_.side() || bottom_ - top_ >= staging_.side()))
        tooLargeLine_ = staging_.line();
    if (tooLargeLine_ != 0)
        return;  // only measured from here on, for the message
    const long long x = dx - firstX_ + Reach;
    const long long y = dy - firstY_ + Reach;
    cells_.set(std::size_t(x) * Side + std::size_t(y));
}

void FreeCells::finish()
{
    if (tooLargeLine_ != 0) {
        staging_.failTooLarge(tooLargeLine_, right_ - left_ + 1, bottom_ - top_ + 1);
        return;
    }
    if (!any_ || staging_.failed())
        return;
    const long long width = right_ - left_ + 1;
    const long long height = bottom_ - top_ + 1;
    const long long centre = staging_.centre();
    const long long side = staging_.side();
    // Where the box's top-left goes.
    long long atX = centre + left_;
    long long atY = centre + top_;
    if (atX < 0 || atY < 0 || atX + width > side || atY + height > side) {
        atX = std::clamp(centre - width / 2, 0LL, side - width);
        atY = std::clamp(centre - height / 2, 0LL, side - height);
    }
    const long long fromX = left_ - firstX_ + Reach;
    const long long fromY = top_ - firstY_ + Reach;
    for (long long x = 0; x < width; ++x)
        for (long long y = 0; y < height; ++y)
            if (cells_.test(std::size_t(fromX + x) * Side + std::size_t(fromY + y)))
                staging_.stage(int(atX + x), int(atY + y));
}

}  // namespace pattern
