// SPDX-License-Identifier: MIT
// Motion by elapsed time, whatever the frame rate or the time it took to start.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>

// gtest before Xlib, whose None macro it would trip over
#include "hello_glut.h"

namespace {

// Frames held this far apart, at least: 10 frames/s.
constexpr int kHeldFrameMs = 100;

struct Measured {
    double pixelsPerSecond, framesPerSecond;
};

class FrameRate : public HelloGlut {
protected:
    // Flies the ship across, at full rate or with frames held `frameMs` apart, its speed on the
    // program's own clock: a busy machine can show a frame well after it was drawn.
    Measured fly(int frameMs) {
        Start how;
        how.shimOptions = {"FRAME_SHIM_FRAME_MS=" + std::to_string(frameMs)};
        start(how);
        // Frames counted and timed over the same span: a busy machine's first capture can come
        // late, with frames of its own before it.
        const auto watched = xcheck::Clock::now();
        const auto before = frameCounter->swaps();
        const auto flight = watchFlight();
        // cppcheck-suppress duplicateExpression ; the program counts on meanwhile
        const auto frames = static_cast<double>(frameCounter->swaps() - before);
        const double seconds =
            std::chrono::duration<double>(xcheck::Clock::now() - watched).count();
        stop();
        if (flight.sightings.size() < 10) {
            ADD_FAILURE() << "only " << flight.sightings.size()
                          << " captures while the ship crossed";
            return {NAN, NAN};
        }
        return {flight.pixelsPerSecond, frames / seconds};
    }
};

// Frames held kHeldFrameMs apart, or where the full rate is under 25 (emulated, on a busy
// machine), 2.5 frames of the full rate apart: a speed by frame count would differ by that much.
TEST_F(FrameRate, ShipSpeedIsTheSameAtFullRateAndWithFramesHeld) {
    const auto full = fly(0);
    if (std::isnan(full.framesPerSecond)) {
        return; // too few captures, said already
    }
    const int frameMs = std::max(kHeldFrameMs, static_cast<int>(2500 / full.framesPerSecond));
    const auto slowed = fly(frameMs);
    std::cout << "full rate: " << full.framesPerSecond << " frames/s, " << full.pixelsPerSecond
              << " px/s; slowed (" << frameMs << " ms apart): " << slowed.framesPerSecond
              << " frames/s, " << slowed.pixelsPerSecond << " px/s\n";

    const double held = 1000.0 / frameMs;
    EXPECT_NEAR(slowed.framesPerSecond, held, 0.2 * held) << "the slowing did not take";
    EXPECT_GT(full.framesPerSecond, 2 * slowed.framesPerSecond);
    for (const double speed : {full.pixelsPerSecond, slowed.pixelsPerSecond}) {
        EXPECT_NEAR(speed, expected::kPixelsPerSecond, 0.1 * expected::kPixelsPerSecond);
    }
}

TEST_F(FrameRate, FirstFrameMovesTheShipByAllTheTimeSinceStart) {
    constexpr int kWindowDelayMs = 1500; // a slow window creation
    Start how;
    how.shimOptions = {"FRAME_SHIM_MAP_DELAY_MS=" + std::to_string(kWindowDelayMs)};
    start(how);
    const auto arrow = xcheck::litRegion(firstLitFrame());
    // Already up by all that time, on the program's clock, not setting out from the centre.
    const double delaySeconds = kWindowDelayMs / 1000.0 / clockSlowdown();
    EXPECT_GT(arrow.count, 0);
    EXPECT_LE(arrow.centreY(),
              expected::kCentreY - (delaySeconds * expected::kPixelsPerSecond) + 1);
}

} // namespace
