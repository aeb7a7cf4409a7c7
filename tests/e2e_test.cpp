// SPDX-License-Identifier: MIT
// The real program on a virtual X display of its own, seen and driven through X.
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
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

TEST_F(HelloGlut, OpensItsWindowTitledHelloGlut400By400) {
    start(); // found by its title
    const auto geometry = xcheck::geometryOf(x(), window);
    EXPECT_EQ(geometry.width, 400);
    EXPECT_EQ(geometry.height, 400);
}

TEST_F(HelloGlut, PlacesItsWindowAt100100) {
    start();
    const auto geometry = xcheck::geometryOf(x(), window);
    EXPECT_EQ(geometry.x, 100);
    EXPECT_EQ(geometry.y, 100);
}

TEST_F(HelloGlut, ShipRisesFromTheCentreAtTenUnitsPerSecond) {
    start();
    const auto flight = watchFlight();
    ASSERT_GE(flight.sightings.size(), 10u) << "too few frames seen while the ship crossed";
    for (const auto& [t, taken, arrow] : flight.sightings) {
        SCOPED_TRACE(testing::Message() << "arrow at rows " << arrow.top << "-" << arrow.bottom);
        EXPECT_TRUE(arrow.width() >= 6 && arrow.width() <= 8) << arrow.width();
        EXPECT_TRUE(arrow.height() >= 12 && arrow.height() <= 15) << arrow.height();
        EXPECT_NEAR(arrow.centreX(), 200, 1);
    }
    std::cout << "ship speed " << flight.pixelsPerSecond << " px/s over " << flight.sightings.size()
              << " captures in " << flight.sightings.back().t - flight.sightings.front().t
              << " s; at the centre " << flight.centreAt << " s after start\n";
    RecordProperty("pixels_per_second", std::to_string(flight.pixelsPerSecond));

    EXPECT_NEAR(flight.pixelsPerSecond, kPixelsPerSecond, 0.1 * kPixelsPerSecond);
    // Rising from the centre: it was there between start and the first capture.
    EXPECT_GE(flight.centreAt, -0.1);
    EXPECT_LE(flight.centreAt, flight.sightings.front().t);
}

TEST_F(HelloGlut, DrawsTheArrowInWhiteLinesOnBlack) {
    start();
    const auto image = firstLitFrame();
    int white = 0;
    std::map<std::uint32_t, int> otherColours; // 0xRRGGBB: how many pixels of each
    for (const auto pixel : image.pixels) {
        if (pixel == 0xffffff) {
            ++white;
        } else if (pixel != 0) {
            ++otherColours[pixel];
        }
    }
    EXPECT_GE(white, 13) << "the spine alone is 13 pixels long";
    for (const auto& [colour, count] : otherColours) {
        ADD_FAILURE() << count << " pixels of (" << (colour >> 16) << "," << ((colour >> 8) & 0xff)
                      << "," << (colour & 0xff) << "), neither the arrow's white nor black";
    }
}

TEST_F(HelloGlut, ViewStaysEmptyButRedrawnOnceTheShipHasFlownOut) {
    start();
    firstLitFrame();
    // The nose meets the top edge 2 units, or 0.2 s, before the tail has left.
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
    EXPECT_GE(noseAtTop, 2.85);
    EXPECT_GE(gone, 3.05);
    EXPECT_NEAR(gone - noseAtTop, 0.2, 0.08);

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
            const auto& arrow = seen.arrow;
            // Upright: the spine stands in one column, the head beside it.
            EXPECT_GE(arrow.tallestColumn, 12) << "turned by " << key;
            EXPECT_TRUE(arrow.width() >= 6 && arrow.width() <= 8) << "reshaped by " << key;
            EXPECT_TRUE(arrow.height() >= 12 && arrow.height() <= 15) << "reshaped by " << key;
            EXPECT_NEAR(arrow.centreX(), 200, 1) << "moved sideways by " << key;
        });
    EXPECT_EQ(xcheck::waitForRedraws(x(), window, 4), 4) << "the keys stopped the frames";
}

TEST_F(HelloGlut, KeysOtherThanLowerCaseQLeaveTheShipOnItsCourse) {
    // A busy machine can show a frame well after the program drew it: the time a frame shows is
    // the program's own.
    startReadingItsClock();
    firstLitFrame();
    // The course: the ship's speed, through where it was before the keys.
    const auto before = xcheck::watchFrames([this] { return shoot(); }, 8);
    ASSERT_EQ(before.size(), 8u) << "too few frames before the keys";
    const double intercept =
        std::accumulate(before.begin(), before.end(), 0.0,
                        [](double sum, const xcheck::Sighting& sighting) {
                            return sum + sighting.arrow.centreY() + (kPixelsPerSecond * sighting.t);
                        }) /
        static_cast<double>(before.size());
    pressOtherKeys(
        x(), window, *program, [this] { return shoot(); },
        [&](const std::string& key, const xcheck::Sighting& seen) {
            // Pixel rounding and the frames around a capture are a pixel; a change is more.
            EXPECT_NEAR(seen.arrow.centreY(), intercept - (kPixelsPerSecond * seen.t), 2)
                << "moved by " << key << " at " << seen.t << " s on its clock";
        });
}

TEST_F(HelloGlut, QuitsWithStatusZeroOnQAndHasWrittenNothing) {
    start();
    firstLitFrame();
    xcheck::pressKeys(x(), window, {"q"});
    EXPECT_EQ(program->waitForExit(xcheck::kPatience), 0);
    EXPECT_TRUE(xcheck::waitForNoWindow(x(), "hello glut")) << "its window stayed";
    EXPECT_EQ(program->standardOutput(), "");
    EXPECT_EQ(program->standardError(), "");
}

TEST_F(HelloGlut, HandsItsCommandLineToTheToolkit) {
    start({"-display", display->name()}); // and no DISPLAY in its environment
    firstLitFrame();
    xcheck::pressKeys(x(), window, {"q"});
    EXPECT_EQ(program->waitForExit(xcheck::kPatience), 0);
}

} // namespace
