// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace xcheck {

// What the preloaded frame shim shares with the process that watches the program: each field
// little-endian, as the program may run emulated with another byte order than the watcher's.
struct FrameCounter {
    std::uint64_t swaps;       // ended, and on the X server
    std::uint64_t firstSwapNs; // CLOCK_MONOTONIC, the clock of std::chrono::steady_clock
    std::uint64_t begun;       // swaps begun: one more than `swaps` while one is under way
    // The program's clock as it reads it (GLUT's, slowed by FRAME_SHIM_CLOCK_SLOWDOWN): its
    // first reading, and for the latest frames their last before their swap, the time they show.
    std::uint64_t firstReadingNs;
    static constexpr std::uint64_t kFramesKept = 64;
    std::uint64_t shownReadingNs[kFramesKept]; // frame n's at n % kFramesKept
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
    // Runs `look` (a capture of the window) and says what time, on the program's clock since its
    // first reading, the frame it saw shows: that of one of the frames presented from just before
    // the look to just after it, the middle of theirs, and none if theirs lie over 20 ms apart.
    std::optional<double> programSecondsAround(const std::function<void()>& look) const;

private:
    std::string path_;
    FrameCounter* shared_ = nullptr;
};

} // namespace xcheck
