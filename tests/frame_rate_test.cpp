// SPDX-License-Identifier: MIT
// Motion by elapsed time, whatever the frame rate or the time it took to start.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

// gtest before Xlib, whose None macro it would trip over
#include "hello_glut.h"

#include "flight.h"

namespace {

using namespace std::chrono_literals;

struct Measured {
    double pixelsPerSecond, framesPerSecond;
};

class FrameRate : public HelloGlut {
protected:
    // Flies the ship across, at full rate or with frames held `frameMs` apart, its speed on the
    // program's own clock: a busy machine can show a frame well after it was drawn.
    Measured fly(int frameMs) {
        startReadingItsClock({"FRAME_SHIM_FRAME_MS=" + std::to_string(frameMs)});
        // Frames counted and timed over the same span: a busy machine's first capture can come
        // late, with frames of its own before it.
        const auto watched = xcheck::Clock::now();
        const auto before = programClock->swaps();
        const auto flight = watchFlight();
        // cppcheck-suppress duplicateExpression ; the program counts on meanwhile
        const auto frames = static_cast<double>(programClock->swaps() - before);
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

// Ten frames a second, or where the full rate is under 25 (emulated, on a busy machine), frames
// held 2.5 frames of the full rate apart: a speed by frame count would differ by that much.
TEST_F(FrameRate, ShipSpeedIsTheSameAtFullRateAndAtTenFramesPerSecond) {
    const auto full = fly(0);
    if (std::isnan(full.framesPerSecond)) {
        return; // too few captures, said already
    }
    const int frameMs = std::max(100, static_cast<int>(2500 / full.framesPerSecond));
    const auto slowed = fly(frameMs);
    std::cout << "full rate: " << full.framesPerSecond << " frames/s, " << full.pixelsPerSecond
              << " px/s; slowed (" << frameMs << " ms apart): " << slowed.framesPerSecond
              << " frames/s, " << slowed.pixelsPerSecond << " px/s\n";

    const double held = 1000.0 / frameMs;
    EXPECT_NEAR(slowed.framesPerSecond, held, 0.2 * held) << "the slowing did not take";
    EXPECT_GT(full.framesPerSecond, 2 * slowed.framesPerSecond);
    EXPECT_NEAR(full.pixelsPerSecond, kPixelsPerSecond, 0.1 * kPixelsPerSecond);
    EXPECT_NEAR(slowed.pixelsPerSecond, kPixelsPerSecond, 0.1 * kPixelsPerSecond);
}

TEST_F(FrameRate, FirstFrameMovesTheShipByAllTheTimeSinceStart) {
    const xcheck::SharedFrameCounter counter;
    start({}, withShim(counter, {"FRAME_SHIM_MAP_DELAY_MS=1500"})); // a slow window creation
    const auto arrow = xcheck::litRegion(firstLitFrame());
    // Already 15 units up, not setting out from the centre.
    EXPECT_LE(arrow.centreY(), 200 - (15 * kPixelsPerUnit) + 1);
    EXPECT_GT(arrow.count, 0);
}

TEST(WithoutADisplay, EndsThroughTheToolkitsErrorPromptly) {
    ASSERT_NE(access("/tmp/.X11-unix/X9999", F_OK), 0) << "display :9999 exists here";
    struct Case {
        std::vector<std::string> arguments;
        std::string display;
    } const cases[] = {{{"-display", ":9999"}, ""}, {{}, ""}, {{}, ":9999"}};
    for (const auto& c : cases) {
        auto argv = launcherOfProgram();
        argv.push_back(programUnderTest());
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        xcheck::Process program(argv, xcheck::environmentWith("DISPLAY", c.display));
        const auto status = program.waitForExit(xcheck::kPatience);
        SCOPED_TRACE(testing::Message()
                     << c.arguments.size() << " arguments, DISPLAY=" << c.display);
        if (!status) {
            FAIL() << "still running";
        }
        EXPECT_NE(*status, 0);
        EXPECT_LT(*status, 128) << "killed by a signal";
        EXPECT_NE(program.standardError(), "") << "the toolkit said nothing";
        EXPECT_EQ(program.standardOutput(), "");
    }
}

} // namespace
