// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace xcheck {

// What the preloaded frame shim shares with the process that watches the program: each field
// little-endian, as the program may run emulated with another byte order than the watcher's.
struct FrameCounter {
    std::uint64_t swaps;
    std::uint64_t firstSwapNs; // CLOCK_MONOTONIC, the clock of std::chrono::steady_clock
};

// A counter file for the shim, mapped for reading while the program runs; removed at the end.
class SharedFrameCounter {
public:
    SharedFrameCounter();
    ~SharedFrameCounter();
    SharedFrameCounter(const SharedFrameCounter&) = delete;
    SharedFrameCounter& operator=(const SharedFrameCounter&) = delete;
    SharedFrameCounter(SharedFrameCounter&&) = delete;
    SharedFrameCounter& operator=(SharedFrameCounter&&) = delete;

    // The environment entries that preload the shim into a program and point it at this counter.
    std::vector<std::string> shimEntries() const;
    std::uint64_t swaps() const;
    // When the first frame was presented; the epoch if none has been yet.
    std::chrono::steady_clock::time_point firstSwap() const;

private:
    std::string path_;
    FrameCounter* shared_ = nullptr;
};

} // namespace xcheck
