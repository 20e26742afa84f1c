#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The ".lif" pattern files, as bytes and cells with no window and no file
// system: a reader fed the file in chunks and a writer of records.
//
// The program's own files hold one record "x,y" CR LF per live cell. The
// reader also takes the two older text formats that Life collections publish
// under the same extension, told apart by their first line: "#Life 1.05"
// (blocks of '.' and '*' rows) and "#Life 1.06" (one "x y" per line), both
// with coordinates relative to the centre of the universe.

namespace pattern {

// The largest universe the reader can stage: 181 x 181 cells.
enum { MaxBound = 180 };

struct Cell {
    int x;
    int y;
    friend bool operator==(const Cell &, const Cell &) = default;
};

// Reads one file: feed() its bytes in chunks of any size, then finish().
// The cells are staged in a fixed 181 x 181 set, so memory stays the same
// whatever the size of the file. The first fault found refuses the whole
// file; error() then names it, with its line number where there is one, and
// the rest of the input is ignored.
class Reader {
public:
    // bound is the last index of the universe, 0 to MaxBound.
    explicit Reader(int bound);

    // Each returns false once the file has been refused.
    bool feed(const char *data, std::size_t size);
    bool feed(std::string_view bytes) { return feed(bytes.data(), bytes.size()); }
    bool finish();

    bool failed() const { return !error_.empty(); }
    const std::string &error() const { return error_; }

    // After a successful finish(): the live cells, by column then row.
    std::vector<Cell> cells() const;
    bool staged(int x, int y) const;

private:
    enum class Format { Unknown, Own, Life105, Life106 };
    enum class FieldState { Start, Number, After, Bad };

    void put(unsigned char c);
    void lineBreak();
    void fail(const std::string &what);
    void failAtLine(int line, const std::string &what);

    // The first line decides the format.
    void detect(unsigned char c);
    void headerLineEnd();

    // The program's own format: numbers separated by commas or line breaks.
    void ownByte(unsigned char c);
    void ownFieldEnd(bool byComma);
    void ownLineEnd();

    // The older formats, a line at a time; rows of cells are taken byte by byte.
    void oldByte(unsigned char c);
    void oldLineEnd();
    void life105Line(std::string_view line);
    void life106Line(std::string_view line);
    void stageRelative(long long dx, long long dy, int line);

    void stage(int x, int y);

    int bound_;
    int centre_;
    std::string error_;
    bool finished_ = false;
    int line_ = 1;
    bool afterCr_ = false;
    Format format_ = Format::Unknown;
    std::string lineText_;  // the current line of a header or '#' line, bounded
    bool lineTooLong_ = false;
    bool lineIsHash_ = false;  // the current line of an older format begins with '#'

    // Own format: the field being read.
    FieldState field_ = FieldState::Start;
    bool fieldAfterComma_ = false;
    std::string fieldText_;  // its first characters, for the message
    bool negative_ = false;
    bool signSeen_ = false;
    bool pointSeen_ = false;
    int digits_ = 0;
    long long whole_ = 0;  // saturates well above the 16-bit range
    int firstFraction_ = -1;
    bool restFraction_ = false;
    bool havePendingX_ = false;
    int pendingX_ = 0;
    int pendingLine_ = 0;

    // Life 1.05: the block being read and the row within it.
    bool lineStarted_ = false;
    bool rowLine_ = false;  // the current line is a row of '.' and '*'
    bool blockOpen_ = false;
    long long blockX_ = 0;
    long long blockY_ = 0;
    long long rowX_ = 0;
    bool rowTrailing_ = false;  // blanks seen at the end of the row

    std::bitset<(MaxBound + 1) * (MaxBound + 1)> cells_;
};

// One record of the program's own format: "x,y" CR LF.
void appendRecord(std::string &out, int x, int y);

// The whole file for the live cells of the square first..last (both ways),
// visited by column then row; live(x, y) says whether a cell is live.
template <typename Live>
std::string formatPattern(int first, int last, Live live)
{
    std::string out;
    for (int x = first; x <= last; ++x)
        for (int y = first; y <= last; ++y)
            if (live(x, y))
                appendRecord(out, x, y);
    return out;
}

std::string formatRle(int first, int last, int centre, const std::function<bool(int x, int y)> &live);

}  // namespace pattern
