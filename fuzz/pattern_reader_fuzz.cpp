// Feeds any bytes to the pattern reader and checks what a file can never do
// to the universe, whatever its content: crash the reader, stage a cell
// outside 0..bound, or read differently depending on how it is split into
// chunks. Whatever it reads, both writers (the own records and RLE) write
// out again so that it reads back to the same cells. The same bytes
// compressed with gzip read exactly as they do plain, and read as clipboard
// text they get the same verdict with no "file" in the message.

#include "PatternFormat.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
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

// The bytes as gzip writes them, at a level and in members chosen by the generator.
std::string gzipped(const char *bytes, std::size_t size, Random &random)
{
    std::string out;
    const std::size_t members = 1 + random.next() % 2;
    for (std::size_t m = 0, at = 0; m < members; ++m) {
        const std::size_t n = m + 1 == members ? size - at : std::min<std::size_t>(size - at, random.next() % (size + 1));
        z_stream z{};
        // Small windows and little memory keep a run fast; any window reads back alike.
        const int windowBits = 16 + 9 + int(random.next() % 7);
        const int memLevel = 1 + int(random.next() % 3);
        if (deflateInit2(&z, int(random.next() % 10), Z_DEFLATED, windowBits, memLevel, Z_DEFAULT_STRATEGY) != Z_OK)
            broken("zlib could not start");
        std::string member(deflateBound(&z, uLong(n)) + 32, '\0');
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes + at));
        z.avail_in = uInt(n);
        z.next_out = reinterpret_cast<Bytef *>(member.data());
        z.avail_out = uInt(member.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END)
            broken("zlib could not compress");
        member.resize(member.size() - z.avail_out);
        deflateEnd(&z);
        out += member;
        at += n;
    }
    return out;
}

void feedInChunks(pattern::Reader &reader, const char *bytes, std::size_t size, Random &random)
{
    const std::size_t longest = 1 + random.next() % 64;
    for (std::size_t at = 0; at < size;) {
        const std::size_t n = std::min<std::size_t>(random.next() % (longest + 1), size - at);
        reader.feed(bytes + at, n);  // n may be 0
        at += n;
    }
    reader.finish();
}

void sameReading(const pattern::Reader &a, const pattern::Reader &b, const char *what)
{
    if (a.failed() != b.failed() || a.error() != b.error())
        broken(what, a.error() + " | " + b.error());
    if (!a.failed() && a.cells() != b.cells())
        broken(what, "cells differ");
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
    feedInChunks(chunked, bytes, size, random);
    check(chunked, bound);
    sameReading(whole, chunked, "the chunks changed the reading:");

    // Compressed, the same bytes read the same, unless they were compressed
    // already: a compressed file inside another is no pattern.
    if (size < 2 || data[0] != 0x1f || data[1] != 0x8b) {
        const std::string packed = gzipped(bytes, size, random);
        pattern::Reader unpacked(bound);
        feedInChunks(unpacked, packed.data(), packed.size(), random);
        check(unpacked, bound);
        sameReading(whole, unpacked, "compressing changed the reading:");
    }

    // As clipboard text: the same verdict, worded without "file".
    pattern::Reader pasted(bound, pattern::Source::Clipboard);
    pasted.feed(bytes, size);
    pasted.finish();
    check(pasted, bound);
    if (pasted.failed() != whole.failed() || (!whole.failed() && pasted.cells() != whole.cells()))
        broken("the clipboard read differently:", whole.error() + " | " + pasted.error());
    // (Unless the input says "file" itself, which a message may quote.)
    if (std::string_view(bytes, size).find("file") == std::string_view::npos &&
        pasted.error().find("file") != std::string::npos)
        broken("a clipboard refusal speaks of a file:", pasted.error());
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
