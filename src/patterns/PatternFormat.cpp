#include "PatternFormat.h"

#include "FormatReader.h"
#include "FormatText.h"
#include "Life105Format.h"
#include "Life106Format.h"
#include "OwnFormat.h"
#include "PlaintextFormat.h"
#include "RleFormat.h"

#include <cstdio>

namespace pattern {

namespace {

// Text files hold printable ASCII, tabs and line breaks; anything else below
// 0x80 only turns up in binary files. Bytes from 0x80 up are judged by where
// they stand (free text is allowed in comment lines).
bool isControl(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7f; }

// The start of the line that names an older format.
constexpr std::string_view LifeHeader = "#Life";

}  // namespace

// Splits the file into lines, refuses binary bytes, and hands the lines to
// the reader of the format that the first meaningful line names. Until that
// line settles it, the blanks before it are counted and its first
// characters kept, then replayed to the chosen reader.
class Reader::Reading {
public:
    explicit Reading(int bound) : staging_(bound) {}

    bool feed(const char *data, std::size_t size);
    bool finish();
    const Staging &staging() const { return staging_; }

private:
    void put(unsigned char c);
    void lineBreak();
    bool choose(unsigned char c);
    bool chooseAtLineEnd();
    void start(std::unique_ptr<FormatReader> format, bool replay);
    void refuseBinary(unsigned char c);
    bool reading() const { return !staging_.failed() && !finished_ && !(format_ && format_->complete()); }

    Staging staging_;
    std::unique_ptr<FormatReader> format_;
    long long blanks_ = 0;  // before the first character of the first meaningful line
    BoundedLine probe_;     // its first characters, while they leave the format open
    bool anyByte_ = false;
    bool lineHasBytes_ = false;
    bool afterCr_ = false;
    bool finished_ = false;
};

bool Reader::Reading::feed(const char *data, std::size_t size)
{
    for (std::size_t i = 0; i < size && reading(); ++i)
        put(static_cast<unsigned char>(data[i]));
    return !staging_.failed();
}

bool Reader::Reading::finish()
{
    if (staging_.failed() || finished_)
        return !staging_.failed();
    if (!format_) {
        if (!probe_.empty()) {
            if (chooseAtLineEnd() && !staging_.failed())
                format_->endLine();
        } else if (anyByte_) {
            // Blank lines are passed over between records; a file of nothing
            // else is no pattern that anyone wrote. An empty pattern is a file
            // of 0 bytes.
            staging_.failAtLine(1, "the file holds nothing but blank lines (an empty pattern is a file of 0 bytes)");
        }
    } else if (lineHasBytes_ && !format_->complete()) {
        format_->endLine();
    }
    if (format_ && !staging_.failed())
        format_->finish();
    finished_ = true;
    return !staging_.failed();
}

void Reader::Reading::put(unsigned char c)
{
    anyByte_ = true;
    if (isControl(c)) {
        refuseBinary(c);
        return;
    }
    if (c == '\n' && afterCr_) {  // the second half of CR LF
        afterCr_ = false;
        return;
    }
    afterCr_ = c == '\r';
    if (c == '\r' || c == '\n') {
        lineBreak();
        return;
    }
    lineHasBytes_ = true;
    if (!format_ && !choose(c))
        return;
    if (c >= 0x80 && !format_->inFreeText()) {
        refuseBinary(c);
        return;
    }
    format_->put(c);
}

void Reader::Reading::lineBreak()
{
    bool forFormat = format_ != nullptr;
    if (!format_ && !probe_.empty())
        forFormat = chooseAtLineEnd();
    if (forFormat && !staging_.failed())
        format_->endLine();
    blanks_ = 0;
    lineHasBytes_ = false;
    staging_.nextLine();
}

// Takes c while the format is still open; true once a format has been
// chosen and c is for it.
bool Reader::Reading::choose(unsigned char c)
{
    if (probe_.empty()) {
        if (isBlank(c)) {
            blanks_ = saturatedAdd(blanks_, 1);
            return false;
        }
        if (c == '#' || c == '.') {
            probe_.add(char(c));
            return false;
        }
        if (c == 'x' || c == 'X')
            start(std::make_unique<RleFormat>(staging_), true);
        else if (c == '!' || c == 'O' || c == '*')
            start(std::make_unique<PlaintextFormat>(staging_), true);
        else
            start(std::make_unique<OwnFormat>(staging_), true);
        return true;
    }
    if (probe_.text().front() == '.') {
        // ".5" is a number of the own format; a row of cells has no digits.
        if (isDigit(c))
            start(std::make_unique<OwnFormat>(staging_), true);
        else
            start(std::make_unique<PlaintextFormat>(staging_), true);
        return true;
    }
    if (probe_.text().size() < LifeHeader.size()) {
        if (lowerAscii(char(c)) != lowerAscii(LifeHeader[probe_.text().size()])) {
            start(std::make_unique<RleFormat>(staging_), true);  // a '#' line of RLE
            return true;
        }
    } else if (c >= 0x80) {
        refuseBinary(c);
        return false;
    }
    probe_.add(char(c));
    return false;
}

// The first meaningful line has ended before the format was settled; false
// when the line was the header of an older format, taken here.
bool Reader::Reading::chooseAtLineEnd()
{
    if (probe_.text().front() == '.') {
        start(std::make_unique<PlaintextFormat>(staging_), true);
        return true;
    }
    if (probe_.text().size() < LifeHeader.size()) {
        start(std::make_unique<RleFormat>(staging_), true);  // "#N", "#C" and the like
        return true;
    }
    const std::string_view header = trimmed(probe_.text());
    if (equalsNoCase(header, "#Life 1.05"))
        start(std::make_unique<Life105Format>(staging_), false);
    else if (equalsNoCase(header, "#Life 1.06"))
        start(std::make_unique<Life106Format>(staging_), false);
    else
        staging_.fail("unknown format " + quoted(header) +
                      "; readable are records \"x,y\", files beginning \"#Life 1.05\" or \"#Life 1.06\", "
                      "RLE and plaintext patterns");
    probe_.clear();
    return false;
}

void Reader::Reading::start(std::unique_ptr<FormatReader> format, bool replay)
{
    format_ = std::move(format);
    if (replay) {
        for (long long i = 0; i < blanks_ && !staging_.failed(); ++i)
            format_->put(' ');
        for (char c : probe_.text())
            if (!staging_.failed())
                format_->put(static_cast<unsigned char>(c));
    }
    blanks_ = 0;
    probe_.clear();
}

void Reader::Reading::refuseBinary(unsigned char c)
{
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", unsigned(c));
    staging_.fail(std::string("binary content (byte ") + byte + "), not a text pattern file");
}

// --- Reader -------------------------------------------------------------------

Reader::Reader(int bound) : reading_(std::make_unique<Reading>(bound)) {}
Reader::~Reader() = default;
Reader::Reader(Reader &&) noexcept = default;
Reader &Reader::operator=(Reader &&) noexcept = default;

bool Reader::feed(const char *data, std::size_t size) { return reading_->feed(data, size); }
bool Reader::finish() { return reading_->finish(); }
bool Reader::failed() const { return reading_->staging().failed(); }
const std::string &Reader::error() const { return reading_->staging().error(); }
bool Reader::staged(int x, int y) const { return reading_->staging().staged(x, y); }
Grid Reader::grid() const { return reading_->staging().grid(); }
std::optional<long long> Reader::generation() const { return reading_->staging().generation(); }

std::vector<Cell> Reader::cells() const
{
    const Staging &staging = reading_->staging();
    std::vector<Cell> out;
    if (failed())
        return out;  // a refused file hands out nothing, not the cells before its fault
    for (int x = 0; x <= staging.bound(); ++x)
        for (int y = 0; y <= staging.bound(); ++y)
            if (staging.staged(x, y))
                out.push_back({x, y});
    return out;
}

// --- Writing ------------------------------------------------------------------

void appendRecord(std::string &out, int x, int y)
{
    out += std::to_string(x);
    out += ',';
    out += std::to_string(y);
    out += "\r\n";
}

}  // namespace pattern
