#pragma once

#include "FormatReader.h"
#include "FormatText.h"
#include "FreeCells.h"

namespace pattern {

// Life 1.06, after its "#Life 1.06" line: one live cell "x y" per line,
// relative to the centre of the universe; '#' lines are comments. A pattern
// that fits loads wherever its coordinates lie (see FreeCells).
class Life106Format : public FormatReader {
public:
    using FormatReader::FormatReader;

    void put(unsigned char c) override;
    void endLine() override;
    void finish() override { cells_.finish(); }
    bool inFreeText() const override { return lineIsHash_; }

private:
    BoundedLine lineText_;
    bool lineStarted_ = false;
    bool lineIsHash_ = false;
    FreeCells cells_{staging_};
};

}  // namespace pattern
