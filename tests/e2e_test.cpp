// SPDX-License-Identifier: MIT
// The real program on a virtual X display of its own, seen and driven through X.
#include <functional>
#include <iostream>
#include <string>
#include <vector>

// gtest before Xlib, whose None macro it would trip over
#include "hello_glut.h"

#include "flight.h"

namespace {

TEST_F(HelloGlut, OpensItsTitledWindowOfItsSize) {
    ROW("", "the \"{title}\" window, {size} (under Wine, its client area)");
    start(); // found by its title
    const auto geometry = xcheck::geometryOf(x(), window);
    EXPECT_EQ(geometry.width, expected::kWindowWidth);
    EXPECT_EQ(geometry.height, expected::kWindowHeight);
}

TEST_F(HelloGlut, PlacesItsWindowWhereItAsks) {
    ROW("x-placement", "placed at {place}");
    start();
    const auto geometry = xcheck::geometryOf(x(), window);
    EXPECT_EQ(geometry.x, expected::kWindowX);
    EXPECT_EQ(geometry.y, expected::kWindowY);
}

TEST_F(HelloGlut, ShipRisesFromTheCentreAtItsSpeed) {
    ROW("drawing",
        "the arrow {arrow}, centred, rising at {speed} from the centre by the real clock");
    // On the real clock, with nothing in the program, each frame timed by when the X server took
    // it: a busy machine draws fewer frames, late on the ones it has, not at another speed.
    // Emulated, on the program's held clock.
    Start how;
    how.clock = emulated() ? ProgramClock::Held : ProgramClock::Real;
    start(how);
    const auto flight = flyAcross();
    ASSERT_TRUE(xcheck::isItsFlight(flight));
    std::cout << "ship speed " << flight.pixelsPerSecond << " px/s over " << flight.sightings.size()
              << " captures in " << flight.sightings.back().t - flight.sightings.front().t
              << " s; at the centre " << flight.centreAt << " s after start\n";
    RecordProperty("pixels_per_second", std::to_string(flight.pixelsPerSecond));
    // Rising from the centre: it was there between start and the first capture.
    EXPECT_GE(flight.centreAt, -0.1);
    EXPECT_LE(flight.centreAt, flight.sightings.front().t);
}

TEST_F(HelloGlut, DrawsTheArrowInWhiteLinesOnBlack) {
    ROW("drawing,colours", "the arrow in white lines on black, and nothing else");
    start();
    EXPECT_TRUE(xcheck::isWhiteOnBlack(firstLitFrame()));
}

TEST_F(HelloGlut, ViewStaysEmptyButRedrawnOnceTheShipHasFlownOut) {
    ROW("drawing", "the view empty but redrawn once the ship has gone");
    start();
    // The nose meets the top edge the arrow's length before the tail has left. Either side of
    // each moment the arrow is a few pixels off it, and a minute on it has not come back.
    constexpr double kAside = 0.05;
    enum class Seen { BelowTheTop, AtTheTop, InView, Gone };
    const struct Moment {
        double at;
        Seen seen;
    } kMoments[] = {
        {expected::kNoseAtTopSeconds - kAside, Seen::BelowTheTop},
        {expected::kNoseAtTopSeconds + kAside, Seen::AtTheTop},
        {expected::kFlownOutSeconds - kAside, Seen::InView},
        {expected::kFlownOutSeconds + kAside, Seen::Gone},
        {expected::kFlownOutSeconds + 60, Seen::Gone},
    };
    for (const auto& moment : kMoments) {
        const auto arrow = xcheck::litRegion(showAt(moment.at));
        EXPECT_EQ(arrow.count > 0, moment.seen != Seen::Gone)
            << arrow.count << " pixels lit at " << moment.at;
        if (moment.seen == Seen::BelowTheTop || moment.seen == Seen::AtTheTop) {
            EXPECT_EQ(arrow.top == 0, moment.seen == Seen::AtTheTop)
                << "lit from row " << arrow.top << " at " << moment.at << " s";
        }
    }
    EXPECT_EQ(xcheck::waitForRedraws(x(), window, 10), 10) << "frames stopped coming";
    EXPECT_EQ(xcheck::litRegion(capture()).count, 0);
    EXPECT_TRUE(program->running());
}

// Keys a user might take for a quit, a pause or a turn.
const std::vector<std::vector<std::string>> kOtherKeys = {
    {"Shift_L", "q"},   {"Caps_Lock"}, {"q"},      {"Caps_Lock"}, // "Q" both ways
    {"Control_L", "q"}, {"a"},         {"Escape"}, {"space"},     {"Return"}, {"F1"}, {"Up"},
};

// A step of the program's clock after each key: a key that changed the ship's motion has then
// moved it off its course.
constexpr double kStepAfterKey = 0.15;

TEST_F(HelloGlut, KeysOtherThanLowerCaseQChangeNothing) {
    ROW("drawing", "keys other than q leave it running and drawing, the arrow upright, centred and "
                   "of its size");
    start();
    pressInFlight(kOtherKeys, 0.5, kStepAfterKey,
                  [](const std::string& key, double, const xcheck::LitRegion& arrow) {
                      EXPECT_TRUE(xcheck::isTheArrow(arrow)) << "after " << key;
                  });
    EXPECT_EQ(xcheck::waitForRedraws(x(), window, 4), 4) << "the keys stopped the frames";
}

TEST_F(HelloGlut, KeysOtherThanLowerCaseQLeaveTheShipOnItsCourse) {
    ROW("drawing", "keys other than q leave the ship where its speed takes it");
    start();
    // The course: the ship's speed, through where it was before the keys.
    constexpr int kBefore = 8;
    double intercept = 0;
    for (int step = 1; step <= kBefore; ++step) {
        const double at = 0.1 * step;
        intercept += xcheck::litRegion(showAt(at)).centreY() + (expected::kPixelsPerSecond * at);
    }
    intercept /= kBefore;
    pressInFlight(kOtherKeys, 0.1 * kBefore, kStepAfterKey,
                  [&](const std::string& key, double at, const xcheck::LitRegion& arrow) {
                      // Pixel rounding is a pixel; a change is more.
                      EXPECT_NEAR(arrow.centreY(), intercept - (expected::kPixelsPerSecond * at), 2)
                          << "moved by " << key << " at " << at << " s on its clock";
                  });
}

TEST_F(HelloGlut, QuitsWithStatusZeroOnQAndHasWrittenNothing) {
    ROW("drawing", "q ends it with 0, its window goes, nothing written");
    start();
    firstLitFrame();
    xcheck::pressKeys(x(), window, {"q"});
    EXPECT_EQ(program->waitForExit(xcheck::kPatience), 0);
    EXPECT_TRUE(xcheck::waitForNoWindow(x(), expected::kTitle)) << "its window stayed";
    EXPECT_EQ(program->standardOutput(), "");
    EXPECT_EQ(program->standardError(), "");
}

} // namespace
