#include "StateStack.h"

#include <array>
#include <bit>
#include <utility>

namespace universe {

namespace {

// The words of cells, in marker order; the padding columns are never stored.
constexpr int CellWords = int(Side) * int(Words);
constexpr int MaskWords = (CellWords + 63) / 64;

constexpr int columnOf(int j) { return j / Words; }
constexpr int wordOf(int j) { return j % Words; }

void exclusiveOr(Bits &cells, const Bits &other)
{
    for (int i = 0; i < Words; ++i)
        for (int x = 0; x < PaddedSide; ++x)
            cells.w[i][x] ^= other.w[i][x];
}

}  // namespace

StateStack::Entry StateStack::encode(const Bits &cells, const State &counters)
{
    return encode(cells, Entry{{}, counters.orlo, counters.liveCount, counters.generations});
}

StateStack::Entry StateStack::encode(const Bits &cells, const Entry &counters)
{
    std::array<std::uint64_t, MaskWords + CellWords> buffer{};
    int n = MaskWords;
    for (int j = 0; j < CellWords; ++j) {
        const std::uint64_t word = cells.w[wordOf(j)][columnOf(j)];
        if (word != 0) {
            buffer[j / 64] |= std::uint64_t(1) << (j % 64);
            buffer[n++] = word;
        }
    }
    return {std::vector<std::uint64_t>(buffer.begin(), buffer.begin() + n), counters.orlo, counters.liveCount,
            counters.generations};
}

void StateStack::addTo(const Entry &entry, Bits &cells)
{
    const std::uint64_t *stored = entry.words.data() + MaskWords;
    for (int m = 0; m < MaskWords; ++m)
        for (std::uint64_t bits = entry.words[m]; bits != 0; bits &= bits - 1) {
            const int j = m * 64 + std::countr_zero(bits);
            cells.w[wordOf(j)][columnOf(j)] ^= *stored++;
        }
}

std::size_t StateStack::bytesOf(const Entry &entry)
{
    return sizeof(Entry) + entry.words.capacity() * sizeof(std::uint64_t);
}

void StateStack::replaceTop(Entry entry)
{
    bytes_ -= bytesOf(entries_.back());
    bytes_ += bytesOf(entry);
    entries_.back() = std::move(entry);
}

void StateStack::push(const State &state)
{
    if (!entries_.empty()) {
        Bits difference{};
        addTo(entries_.back(), difference);
        exclusiveOr(difference, state.cells);
        replaceTop(encode(difference, entries_.back()));
    }
    entries_.push_back(encode(state.cells, state));
    bytes_ += bytesOf(entries_.back());
}

StateStack::State StateStack::pop()
{
    const Entry &top = entries_.back();
    State state{{}, top.orlo, top.liveCount, top.generations};
    addTo(top, state.cells);
    bytes_ -= bytesOf(top);
    entries_.pop_back();
    if (!entries_.empty()) {
        Bits below = state.cells;
        addTo(entries_.back(), below);
        replaceTop(encode(below, entries_.back()));
    }
    return state;
}

void StateStack::dropBottom()
{
    bytes_ -= bytesOf(entries_.front());
    entries_.pop_front();
}

void StateStack::clear()
{
    entries_.clear();
    bytes_ = 0;
}

}  // namespace universe
