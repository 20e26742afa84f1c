#pragma once

#include "FormatReader.h"

#include <bitset>

namespace pattern {

// Plaintext pictures (".cells"): lines beginning with '!' are comments, in
// the others 'O' or '*' is a live cell and '.' a dead one. Lines may differ
// in length; the pattern is as wide as its longest line and as tall as its
// lines of cells, and its box is centred in the universe. Blanks and tabs
// are no cells and are passed over, an indentation included; empty lines and
// lines of blanks between rows are dead rows, after the last row ignored.
class PlaintextFormat : public FormatReader {
public:
    using FormatReader::FormatReader;

    void put(unsigned char c) override;
    void endLine() override;
    void finish() override;
    // A picture too large is only measured on, for the message.
    bool inFreeText() const override { return comment_ || tooLargeLine_ != 0; }

private:
    void measure(unsigned char);

    bool lineStarted_ = false;
    bool comment_ = false;
    long long column_ = 0;  // cell characters of the current row
    long long rows_ = 0;    // rows up to the last one that holds a cell character
    long long emptyRows_ = 0;  // empty lines since that row
    long long width_ = 0;
    long long tooLargeLine_ = 0;  // the first line that went past the universe

    // The picture with its top-left at 0,0, until its size is known.
    std::bitset<(MaxBound + 1) * (MaxBound + 1)> live_;
};

}  // namespace pattern
