#pragma once

#include "engine/Universe.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace universe {

// A stack of universe states, kept small: the top state whole, every state
// below it as its difference from the one above, and each of them as only
// its words that are not 0. A toggle then costs one word however full the
// universe is, and the bottom state can go without touching any other.
class StateStack {
public:
    using State = Universe::State;

    void push(const State &state);
    State pop();        // the top state; the stack must not be empty
    void dropBottom();  // the state pushed first; the stack must not be empty
    void clear();

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    // What the states take: the entries and their words on the heap.
    std::size_t bytes() const { return bytes_; }

private:
    struct Entry {
        std::vector<std::uint64_t> words;  // one bit per word of cells: stored or 0; then the stored words
        int orlo;
        int liveCount;
        int generations;
    };

    static Entry encode(const Bits &cells, const Entry &counters);
    static Entry encode(const Bits &cells, const State &counters);
    static void addTo(const Entry &entry, Bits &cells);  // exclusive or
    static std::size_t bytesOf(const Entry &entry);
    void replaceTop(Entry entry);

    std::deque<Entry> entries_;  // bottom first
    std::size_t bytes_ = 0;
};

}  // namespace universe
