#include "PatternStamp.h"

#include <algorithm>
#include <array>
#include <utility>

namespace universe {

CellRect CellRect::spanning(CellPoint a, CellPoint b)
{
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return {left, top, std::max(a.x, b.x) - left + 1, std::max(a.y, b.y) - top + 1};
}

Stamp::Stamp(int width, int height, std::vector<CellPoint> live)
    : width_(width), height_(height), live_(std::move(live))
{
    sortCells();
}

Stamp Stamp::fromCells(const std::vector<CellPoint> &cells)
{
    if (cells.empty())
        return {};
    int left = cells.front().x, right = left, top = cells.front().y, bottom = top;
    for (const CellPoint &c : cells) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    std::vector<CellPoint> live;
    live.reserve(cells.size());
    for (const CellPoint &c : cells)
        live.push_back({c.x - left, c.y - top});
    return Stamp(right - left + 1, bottom - top + 1, std::move(live));
}

Stamp Stamp::cut(const Bits &cells, Mode mode, const CellRect &rect)
{
    std::vector<CellPoint> live;
    for (int y = rect.top; y <= rect.bottom(); ++y)
        for (int x = rect.left; x <= rect.right(); ++x)
            if (const auto at = landing(x, y, mode); at && cells.test(at->x, at->y))
                live.push_back({x - rect.left, y - rect.top});
    return Stamp(rect.width, rect.height, std::move(live));
}

void Stamp::sortCells()
{
    std::sort(live_.begin(), live_.end(),
              [](const CellPoint &a, const CellPoint &b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    live_.erase(std::unique(live_.begin(), live_.end()), live_.end());
}

void Stamp::flipLeftRight()
{
    for (CellPoint &c : live_)
        c.x = width_ - 1 - c.x;
    sortCells();
}

void Stamp::flipTopBottom()
{
    for (CellPoint &c : live_)
        c.y = height_ - 1 - c.y;
    sortCells();
}

void Stamp::turnClockwise()
{
    for (CellPoint &c : live_)
        c = {height_ - 1 - c.y, c.x};
    std::swap(width_, height_);
    sortCells();
}

void Stamp::turnAnticlockwise()
{
    for (CellPoint &c : live_)
        c = {c.y, width_ - 1 - c.x};
    std::swap(width_, height_);
    sortCells();
}

PasteMode nextMode(PasteMode mode)
{
    switch (mode) {
    case PasteMode::Or:
        return PasteMode::Copy;
    case PasteMode::Copy:
        return PasteMode::Xor;
    case PasteMode::Xor:
        break;
    }
    return PasteMode::Or;
}

std::string_view modeName(PasteMode mode)
{
    switch (mode) {
    case PasteMode::Or:
        return "or";
    case PasteMode::Copy:
        return "copy";
    case PasteMode::Xor:
        break;
    }
    return "xor";
}

std::optional<CellPoint> landing(int x, int y, Mode mode)
{
    if (mode == Mode::Cyclic) {
        const auto wrap = [](int v) { return ((v % Side) + Side) % Side; };
        return CellPoint{wrap(x), wrap(y)};
    }
    if (!inUniverse(x, y) || onFrame(x, y))
        return std::nullopt;
    return CellPoint{x, y};
}

Bits placed(const Bits &cells, Mode mode, const Stamp &stamp, int left, int top, PasteMode paste)
{
    Bits out = cells;
    if (paste == PasteMode::Copy)
        for (int j = 0; j < stamp.height(); ++j)
            for (int i = 0; i < stamp.width(); ++i)
                if (const auto at = landing(left + i, top + j, mode))
                    out.set(at->x, at->y, false);
    for (const CellPoint &c : stamp.live())
        if (const auto at = landing(left + c.x, top + c.y, mode))
            out.set(at->x, at->y, paste == PasteMode::Xor ? !out.test(at->x, at->y) : true);
    return out;
}

Bits cleared(const Bits &cells, Mode mode, const CellRect &rect)
{
    return placed(cells, mode, Stamp(rect.width, rect.height, {}), rect.left, rect.top, PasteMode::Copy);
}

Bits clearedAround(const Bits &cells, Mode mode, const CellRect &rect)
{
    return placed(Bits{}, mode, Stamp::cut(cells, mode, rect), rect.left, rect.top, PasteMode::Or);
}

TurningCells::TurningCells(const Bits &cells, Mode mode, const CellRect &rect)
    : under_(cleared(cells, mode, rect)), mode_(mode), stamp_(Stamp::cut(cells, mode, rect)), at_(rect)
{
}

void TurningCells::turn(Turn turn)
{
    switch (turn) {
    case Turn::FlipLeftRight:
        stamp_.flipLeftRight();
        break;
    case Turn::FlipTopBottom:
        stamp_.flipTopBottom();
        break;
    case Turn::Clockwise:
    case Turn::Anticlockwise:
        turn == Turn::Clockwise ? stamp_.turnClockwise() : stamp_.turnAnticlockwise();
        // About the centre; an odd difference of the sides rounds toward the
        // old corner both ways, so that a turn and its opposite cancel.
        at_ = {at_.left + (at_.width - at_.height) / 2, at_.top + (at_.height - at_.width) / 2, at_.height,
               at_.width};
        break;
    }
}

Bits TurningCells::cells() const
{
    return placed(under_, mode_, stamp_, at_.left, at_.top, PasteMode::Copy);
}

CellRect TurningCells::rect() const
{
    return heldBy(at_, mode_);
}

CellRect heldBy(const CellRect &rect, Mode mode)
{
    if (mode == Mode::Cyclic) {
        const CellPoint corner = *landing(rect.left, rect.top, mode);
        return {corner.x, corner.y, std::min(rect.width, int(Side)), std::min(rect.height, int(Side))};
    }
    const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    return {left, top, std::min(rect.right(), int(Last)) - left + 1, std::min(rect.bottom(), int(Last)) - top + 1};
}

Bits turned(const Bits &cells, Mode mode, CellRect &rect, Turn turn)
{
    TurningCells turning(cells, mode, rect);
    turning.turn(turn);
    rect = turning.rect();
    return turning.cells();
}

Bits filledAtRandom(const Bits &cells, Mode mode, const CellRect &rect, std::mt19937_64 &random)
{
    std::vector<CellPoint> live;
    std::uint64_t bits = 0;
    int left = 0;
    for (int j = 0; j < rect.height; ++j)
        for (int i = 0; i < rect.width; ++i) {
            if (left == 0) {
                bits = random();
                left = 64;
            }
            if (bits & 1)
                live.push_back({i, j});
            bits >>= 1;
            --left;
        }
    return placed(cells, mode, Stamp(rect.width, rect.height, std::move(live)), rect.left, rect.top,
                  PasteMode::Copy);
}

namespace {

// The shortest run of lines, first and length, that holds every line marked
// in `used`; on the cyclic universe it may go on past the last line from the
// first, where that is shorter than the run that does not.
std::optional<std::pair<int, int>> shortestSpan(const std::array<bool, Side> &used, Mode mode)
{
    const auto first = std::find(used.begin(), used.end(), true);
    if (first == used.end())
        return std::nullopt;
    const int low = int(first - used.begin());
    const int high = int(used.rend() - std::find(used.rbegin(), used.rend(), true)) - 1;
    std::pair<int, int> span{low, high - low + 1};
    if (mode != Mode::Cyclic)
        return span;
    // The longest gap between used lines; leaving it out wraps the run.
    int gapEnd = low, gap = 0;
    for (int line = low, last = low; line <= high; ++line)
        if (used[line]) {
            if (line - last - 1 > gap) {
                gap = line - last - 1;
                gapEnd = line;
            }
            last = line;
        }
    if (gap > Side - span.second)
        span = {gapEnd, Side - gap};
    return span;
}

}  // namespace

std::optional<CellRect> liveBox(const Bits &cells, Mode mode)
{
    std::array<bool, Side> columns{}, rows{};
    for (int x = 0; x <= Last; ++x)
        for (int y = 0; y <= Last; ++y)
            if (cells.test(x, y))
                columns[x] = rows[y] = true;
    const auto across = shortestSpan(columns, mode), down = shortestSpan(rows, mode);
    if (!across)
        return std::nullopt;
    return CellRect{across->first, down->first, across->second, down->second};
}

}  // namespace universe
