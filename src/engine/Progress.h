#pragma once

#include <cstdint>

// Told now and then how far a long piece of work has come, and asked whether
// it goes on: the one way every search, read and transfer of the program
// reports. Plain C++, so the engine can report to whoever runs it.
class Progress {
public:
    virtual ~Progress() = default;
    // `done` of `total` (0 when the total is not known) are behind; false
    // cancels the work.
    virtual bool carryOn(std::int64_t done, std::int64_t total) = 0;
};
