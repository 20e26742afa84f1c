// Feeds any bytes to the pattern reader and checks what a file can never do
// to the universe, whatever its content: crash the reader, stage a cell
// outside 0..bound, or read differently depending on how it is split into
// chunks. Whatever it reads, both writers (the own records and RLE) write
// out again so that it reads back to the same cells.

#include "PatternFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void broken(const char *what, const std::string &detail = {})
{
    std::fprintf(stderr, "pattern reader fault: %s %s\n", what, detail.c_str());
    std::abort();
}

// A small generator seeded from the input, so a crash replays exactly.
struct Random {
    std::uint64_t state;
    std::uint32_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::uint32_t(state >> 33);
    }
};

std::uint64_t hashOf(const std::uint8_t *data, std::size_t size)
{
    std::uint64_t h = 1469598103934665603ULL;
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 1099511628211ULL;
    return h;
}

void check(const pattern::Reader &reader, int bound)
{
    if (reader.failed()) {
        if (reader.error().rfind("line ", 0) != 0)
            broken("message without a line number:", reader.error());
        return;
    }
    for (const pattern::Cell &cell : reader.cells())
        if (cell.x < 0 || cell.x > bound || cell.y < 0 || cell.y > bound)
            broken("cell outside the universe:", std::to_string(cell.x) + "," + std::to_string(cell.y));
}

void readsBack(const std::string &written, const pattern::Reader &original, int bound, const char *format)
{
    pattern::Reader reader(bound);
    reader.feed(written);
    if (!reader.finish())
        broken("written cells do not read back:", std::string(format) + ": " + reader.error());
    if (reader.cells() != original.cells())
        broken("written cells read back as others:", format);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    Random random{hashOf(data, size)};
    // Mostly the real universe, sometimes a smaller one.
    const int bound = random.next() % 4 == 0 ? int(random.next() % (pattern::MaxBound + 1)) : int(pattern::MaxBound);

    pattern::Reader whole(bound);
    whole.feed(bytes, size);
    whole.finish();
    check(whole, bound);

    pattern::Reader chunked(bound);
    const std::size_t longest = 1 + random.next() % 64;
    for (std::size_t at = 0; at < size;) {
        const std::size_t n = std::min<std::size_t>(random.next() % (longest + 1), size - at);
        chunked.feed(bytes + at, n);  // n may be 0
        at += n;
    }
    chunked.finish();
    check(chunked, bound);

    if (whole.failed() != chunked.failed() || whole.error() != chunked.error())
        broken("the chunks changed the verdict:", whole.error() + " | " + chunked.error());
    if (!whole.failed() && whole.cells() != chunked.cells())
        broken("the chunks changed the cells");
    if (!whole.failed()) {
        const auto live = [&](int x, int y) { return whole.staged(x, y); };
        readsBack(pattern::formatPattern(0, bound, live), whole, bound, "records");
        const std::string rle = pattern::formatRle(0, bound, bound / 2, live);
        for (std::size_t start = 0, end; start < rle.size(); start = end + 1)
            if ((end = rle.find('\n', start)) == std::string::npos || end - start > 70)
                broken("an RLE line longer than 70 characters or without a line break");
        readsBack(rle, whole, bound, "RLE");
    }
    return 0;
}
