// The real program on a virtual X display of its own, seen and driven through X.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <thread>

#include "xdisplay.h"

namespace {

using namespace std::chrono_literals;
using xcheck::Clock;

constexpr double kPixelsPerUnit = 400 / 60.0;
constexpr double kPixelsPerSecond = 10 * kPixelsPerUnit; // 66.7

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

class HelloGlut : public testing::Test {
protected:
    void SetUp() override { display = std::make_unique<xcheck::VirtualDisplay>(); }

    void TearDown() override {
        if (program) {
            program->kill();
            EXPECT_EQ(program->standardOutput(), "");
            EXPECT_EQ(program->standardError(), "");
        }
    }

    // Starts the program with DISPLAY set to the test's display, or with the given arguments
    // and no DISPLAY at all, and waits for its window.
    void start(const std::vector<std::string>& arguments = {}) {
        std::vector<std::string> argv{HELLO_GLUT};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        program = std::make_unique<xcheck::Process>(
            argv, xcheck::environmentWith("DISPLAY", arguments.empty() ? display->name() : ""));
        window = xcheck::waitForWindow(x(), "hello glut");
        ASSERT_NE(window, 0u) << "no window; the program said: " << program->standardError();
    }

    Display* x() const { return display->connection(); }
    xcheck::Image capture() const { return xcheck::capture(x(), window); }

    // Captures until the ship is on screen, as the first frame shows it.
    xcheck::Image firstLitFrame() {
        for (auto deadline = Clock::now() + 5s; Clock::now() < deadline;) {
            auto image = capture();
            if (xcheck::litRegion(image).count > 0) {
                return image;
            }
        }
        ADD_FAILURE() << "the ship never showed";
        return {};
    }

    std::unique_ptr<xcheck::VirtualDisplay> display;
    std::unique_ptr<xcheck::Process> program;
    Window window = 0;
};

TEST_F(HelloGlut, OpensOneWindowTitledHelloGlut400By400At100100) {
    start();
    const auto geometry = xcheck::geometryOf(x(), window);
    EXPECT_EQ(geometry.x, 100);
    EXPECT_EQ(geometry.y, 100);
    EXPECT_EQ(geometry.width, 400);
    EXPECT_EQ(geometry.height, 400);
}

TEST_F(HelloGlut, ShipRisesFromTheCentreAtTenUnitsPerSecond) {
    start();
    firstLitFrame();
    struct Sample {
        double t, centreY;
    };
    std::vector<Sample> samples;
    for (;;) {
        const auto image = capture();
        const auto arrow = xcheck::litRegion(image);
        if (arrow.count == 0 || arrow.top < 10) {
            break; // nearly out at the top: no longer the whole arrow
        }
        SCOPED_TRACE(testing::Message() << "arrow at rows " << arrow.top << "-" << arrow.bottom);
        EXPECT_TRUE(arrow.width() >= 6 && arrow.width() <= 8) << arrow.width();
        EXPECT_TRUE(arrow.height() >= 12 && arrow.height() <= 15) << arrow.height();
        EXPECT_NEAR(arrow.centreX(), 200, 1);
        samples.push_back({secondsBetween(program->startedAt(), image.takenAt), arrow.centreY()});
        std::this_thread::sleep_for(40ms);
    }
    ASSERT_GE(samples.size(), 10u) << "too few frames seen while the ship crossed the view";

    // Least squares over every capture: pixel rounding and frame latency even out.
    double n = 0, st = 0, sy = 0, stt = 0, sty = 0;
    for (const auto& s : samples) {
        n += 1, st += s.t, sy += s.centreY, stt += s.t * s.t, sty += s.t * s.centreY;
    }
    const double slope = (n * sty - st * sy) / (n * stt - st * st);
    const double speed = -slope;
    const double leftCentreAt = (200 - (sy - slope * st) / n) / slope;
    std::cout << "ship speed " << speed << " px/s over " << samples.size() << " captures in "
              << samples.back().t - samples.front().t << " s; left the centre " << leftCentreAt
              << " s after start\n";
    RecordProperty("pixels_per_second", std::to_string(speed));

    EXPECT_NEAR(speed, kPixelsPerSecond, 0.1 * kPixelsPerSecond);
    // Rising from the centre: at the centre between start and the first capture.
    EXPECT_GE(leftCentreAt, -0.1);
    EXPECT_LE(leftCentreAt, samples.front().t);
}

TEST_F(HelloGlut, ViewStaysEmptyButRedrawnOnceTheShipHasFlownOut) {
    start();
    firstLitFrame();
    // The nose meets the top edge 2 units, or 0.2 s, before the tail has left.
    double noseAtTop = -1, gone = -1;
    for (auto deadline = Clock::now() + 10s; gone < 0 && Clock::now() < deadline;) {
        const auto image = capture();
        const auto arrow = xcheck::litRegion(image);
        const double t = secondsBetween(program->startedAt(), image.takenAt);
        if (noseAtTop < 0 && arrow.count > 0 && arrow.top == 0) {
            noseAtTop = t;
        }
        if (arrow.count == 0) {
            gone = t;
        }
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_GT(noseAtTop, 0) << "the nose never reached the top";
    ASSERT_GT(gone, 0) << "the ship never left";
    std::cout << "nose at the top " << noseAtTop << " s, ship gone " << gone << " s after start\n";
    EXPECT_GE(noseAtTop, 2.85);
    EXPECT_GE(gone, 3.05);
    EXPECT_NEAR(gone - noseAtTop, 0.2, 0.08);

    const int redraws = xcheck::countRedraws(x(), window, 1s);
    EXPECT_GE(redraws, 10) << "frames stopped coming";
    EXPECT_EQ(xcheck::litRegion(capture()).count, 0);
    EXPECT_TRUE(program->running());
}

TEST_F(HelloGlut, KeysOtherThanLowerCaseQLeaveItRunning) {
    start();
    const std::vector<std::vector<std::string>> strokes = {
        {"Shift_L", "q"},   {"Caps_Lock"}, {"q"},      {"Caps_Lock"}, // "Q" both ways
        {"Control_L", "q"}, {"a"},         {"Escape"}, {"space"},     {"Return"}, {"F1"}, {"Up"},
    };
    for (const auto& keys : strokes) {
        xcheck::pressKeys(x(), window, keys);
        std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(program->running()) << "ended by " << keys.back();
    }
    EXPECT_GT(xcheck::countRedraws(x(), window, 300ms), 3);
}

TEST_F(HelloGlut, QuitsWithStatusZeroOnQAndHasWrittenNothing) {
    start();
    firstLitFrame();
    xcheck::pressKeys(x(), window, {"q"});
    EXPECT_EQ(program->waitForExit(3s), 0);
    EXPECT_EQ(xcheck::waitForWindow(x(), "hello glut", 500ms), 0u) << "its window stayed";
    EXPECT_EQ(program->standardOutput(), "");
    EXPECT_EQ(program->standardError(), "");
}

TEST_F(HelloGlut, HandsItsCommandLineToTheToolkit) {
    start({"-display", display->name()}); // and no DISPLAY in its environment
    firstLitFrame();
    xcheck::pressKeys(x(), window, {"q"});
    EXPECT_EQ(program->waitForExit(3s), 0);
}

} // namespace
