// SPDX-License-Identifier: MIT
// Motion by elapsed time, whatever the frame rate or the time it took to start.
#include <chrono>
#include <cmath>
#include <iostream>

// gtest before Xlib, whose None macro it would trip over
#include "hello_glut.h"

namespace {

// Frames held this far apart, at least: 10 frames/s.
constexpr int kHeldFrameMs = 100;
// How far the program's clock moves on between two captures of a flight.
constexpr double kStep = 0.2;
constexpr const char* kProves = "the same speed at full rate and with frames held to 10 frames/s "
                                "at most; a slow start moves the first frame";

struct Measured {
    double pixelsPerSecond;
    std::uint64_t frames; // drawn in the flight
    int steps;
    std::chrono::nanoseconds shortestFrame;
};

class FrameRate : public HelloGlut {
protected:
    // Flies the ship across on its held clock, with frames held `frameMs` apart or at full rate,
    // at least `framesPerStep` frames drawn at each step of the clock.
    Measured fly(int frameMs, int framesPerStep) {
        Start how;
        if (frameMs > 0) {
            how.shimOptions = {"FRAME_SHIM_FRAME_MS=" + std::to_string(frameMs)};
        }
        start(how);
        const auto before = frameCounter->swaps();
        int steps = 0;
        const auto flight = xcheck::watchFlight([&, at = 0.0]() mutable {
            at += kStep;
            ++steps;
            return xcheck::Shot{showAt(at, framesPerStep), at};
        });
        // cppcheck-suppress duplicateExpression ; the program counts on meanwhile
        const Measured measured{flight.pixelsPerSecond, frameCounter->swaps() - before, steps,
                                frameCounter->shortestFrame()};
        stop();
        EXPECT_TRUE(xcheck::isItsFlight(flight));
        return measured;
    }
};

// A program that moved the ship by its frames would move it at another speed when each step of its
// clock has fewer frames: the held flight has at most half the frames of the one at full rate.
TEST_F(FrameRate, ShipSpeedIsTheSameAtFullRateAndWithFramesHeld) {
    ROW("drawing,frame-shim", kProves);
    const auto held = fly(kHeldFrameMs, 2);
    const int framesPerStep =
        2 * static_cast<int>(std::ceil(static_cast<double>(held.frames) / held.steps));
    const auto full = fly(0, framesPerStep);
    std::cout << "held " << kHeldFrameMs << " ms apart: " << held.frames << " frames in "
              << held.steps << " steps, " << held.pixelsPerSecond
              << " px/s; full rate: " << full.frames << " frames in " << full.steps << " steps, "
              << full.pixelsPerSecond << " px/s\n";

    EXPECT_GE(held.shortestFrame, std::chrono::milliseconds(kHeldFrameMs))
        << "frames closer than they were held";
    EXPECT_GE(full.frames, 2 * held.frames);
}

TEST_F(FrameRate, FirstFrameMovesTheShipByAllTheTimeSinceStart) {
    ROW("drawing,frame-shim", kProves);
    constexpr int kWindowDelayMs = 1500; // a slow window creation, on the program's held clock
    Start how;
    how.shimOptions = {"FRAME_SHIM_MAP_DELAY_MS=" + std::to_string(kWindowDelayMs)};
    start(how);
    // Up by all that time, not setting out from the centre.
    const auto arrow = xcheck::litRegion(firstLitFrame());
    EXPECT_NEAR(arrow.centreY(),
                expected::kCentreY - (kWindowDelayMs / 1000.0 * expected::kPixelsPerSecond), 1);
}

} // namespace
