#pragma once

#include "FormatReader.h"
#include "FormatText.h"

#include <string_view>

namespace pattern {

// RLE, the format most shared patterns come in: '#' lines, then the header
// "x = W, y = H" with an optional ", rule = R", then runs of b (dead), o
// (live) and $ (end of row), each with an optional count, ended by '!'.
// Blanks and line breaks may stand anywhere between runs; after '!' nothing
// is read, and a missing '!' at the end of the file is accepted.
//
// A "#CXRLE Pos=X,Y" line puts the top-left of the W x H box at X, Y from
// the centre; a box that does not fit there is refused, but on a torus
// ("rule = B3/S23:T181,181") one whose corner is inside wraps across the
// edges, as the cyclic universe's copies of a selection across an edge do.
// Without one the box is centred.
class RleFormat : public FormatReader {
public:
    using FormatReader::FormatReader;

    void put(unsigned char c) override;
    void putText(const unsigned char *text, std::size_t size) override;
    std::size_t takeText(const unsigned char *text, std::size_t size) override;
    void endLine() override;
    void finish() override;
    bool inFreeText() const override { return part_ == Part::Preamble && lineIsHash_; }
    bool complete() const override { return part_ == Part::Done; }

private:
    enum class Part { Preamble, Runs, Done };

    void preambleLine(std::string_view line);
    void takePosition(std::string_view line);
    void takeHeader(std::string_view line);
    void runByte(unsigned char c);
    void liveRun(long long count);
    long long wrapped(long long at) const;  // a column or row of the box, as the universe holds it

    Part part_ = Part::Preamble;

    // The '#' lines and the header, a line at a time.
    BoundedLine lineText_;
    bool lineStarted_ = false;
    bool lineIsHash_ = false;
    long long lastLine_ = 0;  // the last line before the header that held something
    bool hasPosition_ = false;
    long long positionLine_ = 0;
    long long positionX_ = 0;
    long long positionY_ = 0;
    bool wraps_ = false;

    // The box from the header, where it lies in the universe, and the runs.
    long long width_ = 0;
    long long height_ = 0;
    long long left_ = 0;
    long long top_ = 0;
    long long x_ = 0;
    long long y_ = 0;
    bool counting_ = false;
    long long count_ = 0;
    long long countLine_ = 0;
};

}  // namespace pattern
