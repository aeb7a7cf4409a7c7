// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace xcheck {

// What a shim in the program shares with the process that watches it: each field little-endian,
// as the program may run emulated with another byte order than the watcher's. The frame shim
// (frame_shim.cpp) keeps all of it; Windows' clock shim (windows/tests/clock_shim.cpp) holds the
// clock alone.
struct FrameCounter {
    std::uint64_t swaps;       // ended, and on the X server
    std::uint64_t firstSwapNs; // CLOCK_MONOTONIC, the clock of std::chrono::steady_clock
    // The shortest time between the ends of two swaps, once there have been two.
    std::uint64_t shortestFrameNs;
    // Where the clock is held (FRAME_SHIM_CLOCK_HELD): how far past its first reading it stands,
    // set by the watcher, and by the frame shim for a slow start; and where it stood when the
    // program's own thread last read it.
    std::uint64_t heldNs;
    std::uint64_t readHeldNs;
};

// A counter file for a shim, mapped while the program runs; removed at the end.
class SharedFrameCounter {
public:
    SharedFrameCounter();
    ~SharedFrameCounter();
    SharedFrameCounter(const SharedFrameCounter&) = delete;
    SharedFrameCounter& operator=(const SharedFrameCounter&) = delete;
    SharedFrameCounter(SharedFrameCounter&&) = delete;
    SharedFrameCounter& operator=(SharedFrameCounter&&) = delete;

    // The environment entries that put the shim into a program and point it at this counter.
    std::vector<std::string> shimEntries() const;
    std::uint64_t swaps() const;
    // When the first frame was presented; the epoch if none has been yet.
    std::chrono::steady_clock::time_point firstSwap() const;
    // The shortest time between two frames reaching the X server; zero before the second.
    std::chrono::nanoseconds shortestFrame() const;

    // Where the shim holds the program's clock: sets it to stand `held` past its first reading.
    void holdClockAt(std::chrono::milliseconds held);
    // Where the held clock stood when the program last read it.
    std::chrono::milliseconds readAt() const;

private:
    std::string path_;
    FrameCounter* shared_ = nullptr;
};

} // namespace xcheck
