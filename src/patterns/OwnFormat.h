#pragma once

#include "FormatReader.h"

#include <string>

namespace pattern {

// The program's own files: numbers separated by commas or line breaks, taken
// in pairs x, y whatever the lines. Blanks before a number, fractions (to the
// nearest whole number, a half to even) and blank lines are tolerated, since
// older writers and hand edits produce them.
class OwnFormat : public FormatReader {
public:
    using FormatReader::FormatReader;

    void put(unsigned char c) override;
    void endLine() override { fieldEnd(false); }
    std::size_t takeLines(const unsigned char *text, std::size_t size) override;
    void finish() override;

private:
    enum class Field { Start, Number, After, Bad };

    void fieldEnd(bool byComma);

    Field field_ = Field::Start;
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
    long long pendingLine_ = 0;
};

}  // namespace pattern
