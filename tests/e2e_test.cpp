// SPDX-License-Identifier: MIT
// The real program on a virtual X display of its own, seen and driven through X.
#include <functional>
#include <iostream>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

// gtest before Xlib, whose None macro it would trip over
#include "hello_glut.h"

#include "flight.h"

namespace {

using namespace std::chrono_literals;
using xcheck::Clock;

TEST_F(HelloGlut, OpensItsTitledWindowOfItsSize) {
    start(); // found by its title
    const auto geometry = xcheck::geometryOf(x(), window);
    EXPECT_EQ(geometry.width, expected::kWindowWidth);
    EXPECT_EQ(geometry.height, expected::kWindowHeight);
}

TEST_F(HelloGlut, PlacesItsWindowWhereItAsks) {
    start();
    const auto geometry = xcheck::geometryOf(x(), window);
    EXPECT_EQ(geometry.x, expected::kWindowX);
    EXPECT_EQ(geometry.y, expected::kWindowY);
}

TEST_F(HelloGlut, ShipRisesFromTheCentreAtItsSpeed) {
    start();
    const auto flight = watchFlight();
    ASSERT_GE(flight.sightings.size(), 10u) << "too few frames seen while the ship crossed";
    for (const auto& [t, taken, arrow] : flight.sightings) {
        EXPECT_TRUE(xcheck::isTheArrow(arrow)) << "at rows " << arrow.top << "-" << arrow.bottom;
    }
    std::cout << "ship speed " << flight.pixelsPerSecond << " px/s over " << flight.sightings.size()
              << " captures in " << flight.sightings.back().t - flight.sightings.front().t
              << " s; at the centre " << flight.centreAt << " s after start\n";
    RecordProperty("pixels_per_second", std::to_string(flight.pixelsPerSecond));

    EXPECT_NEAR(flight.pixelsPerSecond, expected::kPixelsPerSecond,
                0.1 * expected::kPixelsPerSecond);
    // Rising from the centre: it was there between start and the first capture.
    EXPECT_GE(flight.centreAt, -0.1);
    EXPECT_LE(flight.centreAt, flight.sightings.front().t);
}

TEST_F(HelloGlut, DrawsTheArrowInWhiteLinesOnBlack) {
    start();
    EXPECT_TRUE(xcheck::isWhiteOnBlack(firstLitFrame()));
}

TEST_F(HelloGlut, ViewStaysEmptyButRedrawnOnceTheShipHasFlownOut) {
    start();
    firstLitFrame();
    // The nose meets the top edge the arrow's length before the tail has left.
    double noseAtTop = -1, gone = -1;
    for (auto deadline = Clock::now() + xcheck::kPatience; gone < 0 && Clock::now() < deadline;) {
        const auto shot = shoot();
        if (!shot) {
            continue;
        }
        const auto arrow = xcheck::litRegion(shot->image);
        if (noseAtTop < 0 && arrow.count > 0 && arrow.top == 0) {
            noseAtTop = shot->shows;
        }
        if (arrow.count == 0) {
            gone = shot->shows;
        }
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_GT(noseAtTop, 0) << "the nose never reached the top";
    ASSERT_GT(gone, 0) << "the ship never left";
    std::cout << "nose at the top " << noseAtTop << " s, ship gone " << gone << " s after start\n";
    EXPECT_GE(noseAtTop, expected::kNoseAtTopSeconds - 0.05);
    EXPECT_GE(gone, expected::kFlownOutSeconds - 0.05);
    EXPECT_NEAR(gone - noseAtTop, expected::kFlownOutSeconds - expected::kNoseAtTopSeconds, 0.08);

    EXPECT_EQ(xcheck::waitForRedraws(x(), window, 10), 10) << "frames stopped coming";
    EXPECT_EQ(xcheck::litRegion(capture()).count, 0);
    EXPECT_TRUE(program->running());
}

// Keys a user might take for a quit, a pause or a turn.
const std::vector<std::vector<std::string>> kOtherKeys = {
    {"Shift_L", "q"},   {"Caps_Lock"}, {"q"},      {"Caps_Lock"}, // "Q" both ways
    {"Control_L", "q"}, {"a"},         {"Escape"}, {"space"},     {"Return"}, {"F1"}, {"Up"},
};

// Presses each of kOtherKeys in turn, and hands `seen` the first whole frame after it.
void pressOtherKeys(Display* x, Window window, xcheck::Process& program,
                    const xcheck::Camera& camera,
                    const std::function<void(const std::string&, const xcheck::Sighting&)>& seen) {
    for (const auto& keys : kOtherKeys) {
        xcheck::pressKeys(x, window, keys);
        // The toolkit reads what came before it draws: two frames on, the key has been handled.
        xcheck::waitForRedraws(x, window, 2);
        ASSERT_TRUE(program.running()) << "ended by " << keys.back();
        const auto after = xcheck::watchFrames(camera, 1);
        ASSERT_EQ(after.size(), 1u) << "no frame after " << keys.back();
        seen(keys.back(), after.front());
    }
}

TEST_F(HelloGlut, KeysOtherThanLowerCaseQChangeNothing) {
    start();
    firstLitFrame();
    pressOtherKeys(
        x(), window, *program, [this] { return shoot(); },
        [](const std::string& key, const xcheck::Sighting& seen) {
            EXPECT_TRUE(xcheck::isTheArrow(seen.arrow)) << "after " << key;
        });
    EXPECT_EQ(xcheck::waitForRedraws(x(), window, 4), 4) << "the keys stopped the frames";
}

TEST_F(HelloGlut, KeysOtherThanLowerCaseQLeaveTheShipOnItsCourse) {
    // A busy machine can show a frame well after the program drew it: the time a frame shows is
    // the program's own.
    Start how;
    how.framesWatched = true;
    start(how);
    firstLitFrame();
    // The course: the ship's speed, through where it was before the keys.
    const auto before = xcheck::watchFrames([this] { return shoot(); }, 8);
    ASSERT_EQ(before.size(), 8u) << "too few frames before the keys";
    const double intercept = std::accumulate(before.begin(), before.end(), 0.0,
                                             [](double sum, const xcheck::Sighting& sighting) {
                                                 return sum + sighting.arrow.centreY() +
                                                        (expected::kPixelsPerSecond * sighting.t);
                                             }) /
                             static_cast<double>(before.size());
    pressOtherKeys(
        x(), window, *program, [this] { return shoot(); },
        [&](const std::string& key, const xcheck::Sighting& seen) {
            // Pixel rounding and the frames around a capture are a pixel; a change is more.
            EXPECT_NEAR(seen.arrow.centreY(), intercept - (expected::kPixelsPerSecond * seen.t), 2)
                << "moved by " << key << " at " << seen.t << " s on its clock";
        });
}

TEST_F(HelloGlut, QuitsWithStatusZeroOnQAndHasWrittenNothing) {
    start();
    firstLitFrame();
    xcheck::pressKeys(x(), window, {"q"});
    EXPECT_EQ(program->waitForExit(xcheck::kPatience), 0);
    EXPECT_TRUE(xcheck::waitForNoWindow(x(), expected::kTitle)) << "its window stayed";
    EXPECT_EQ(program->standardOutput(), "");
    EXPECT_EQ(program->standardError(), "");
}

} // namespace
