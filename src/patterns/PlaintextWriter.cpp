/*
 * Draws the live cells as a picture reaching equally far on both sides of the centre, so a reader
 * that centres the box can put them back in place.
 */
#include "PatternFormat.h"

#include <algorithm>
#include <cstdlib>

namespace pattern {

std::string formatPlaintext(int first, int last, int centre, const std::function<bool(int x, int y)> &live)
{
    // How far the live cells reach from the centre, each way.
    int across = 0, down = 0;
    for (int x = first; x <= last; ++x)
        for (int y = first; y <= last; ++y)
            if (live(x, y)) {
                across = std::max(across, std::abs(x - centre));
                down = std::max(down, std::abs(y - centre));
            }
    std::string out = "!Centred on the cell " + std::to_string(centre) + "," + std::to_string(centre) + "\n";
    for (int y = centre - down; y <= centre + down; ++y) {
        // A cell at 52 with centre 50 gives columns 48 to 52. The mirrored side may leave
        // first..last; there live() is not asked and '.' is written.
        for (int x = centre - across; x <= centre + across; ++x)
            out += x >= first && x <= last && y >= first && y <= last && live(x, y) ? 'O' : '.';
        out += '\n';
    }
    return out;
}

}  // namespace pattern
