// SPDX-License-Identifier: MIT
// The real program on displays that work against it, each case as a user would see it.
#include <csignal>
#include <iostream>

// gtest before Xlib, whose None macro it would trip over
#include "hello_glut.h"

namespace {

using namespace std::chrono_literals;
using xcheck::Clock;

enum class Event { QuitKey, ServerGoes, CloseRequest };
constexpr int kNonZero = -1; // any failure status, but not death by a signal

struct HostileDisplay {
    const char* name;
    std::string screen;               // Xvfb's WIDTHxHEIGHTxDEPTH
    std::vector<std::string> options; // more Xvfb options
    bool opensWindow;                 // else it ends by itself, with the toolkit's error
    Event event;                      // what then happens while it runs
    int status;                       // how it ends
    bool silent;                      // writes nothing on the way
};

const HostileDisplay kCases[] = {
    {"ServerGoesAwayMidRun", "1024x768x24", {}, true, Event::ServerGoes, kNonZero, false},
    {"WindowManagerAsksToClose", "1024x768x24", {}, true, Event::CloseRequest, 0, true},
    {"ServerWithoutGlx", "1024x768x24", {"-extension", "GLX"}, false, {}, kNonZero, false},
    {"OnlyEightBitVisuals", "1024x768x8", {}, false, {}, kNonZero, false},
    {"SixteenBitDisplay", "1024x768x16", {}, true, Event::QuitKey, 0, true},
};

void PrintTo(const HostileDisplay& hostile, std::ostream* out) { *out << hostile.name; }

double secondsSince(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

class OnAHostileDisplay : public HelloGlut, public testing::WithParamInterface<HostileDisplay> {
protected:
    void SetUp() override {
        display = std::make_unique<xcheck::VirtualDisplay>(GetParam().screen, GetParam().options);
    }
    void checkOutput(const std::string& out, const std::string& err) const override {
        EXPECT_EQ(out, "");
        if (GetParam().silent) {
            EXPECT_EQ(err, "");
        }
    }

    // Ends, with the status the case expects, and says how long after `from` it took.
    void expectEnd(Clock::time_point from, std::chrono::milliseconds limit) {
        const auto status = program->waitForExit(limit);
        if (!status) {
            FAIL() << "still running " << secondsSince(from) << " s on";
        }
        std::cout << GetParam().name << ": ended with status " << *status << " after "
                  << secondsSince(from) << " s; it said: " << program->standardError() << "\n";
        if (GetParam().status == kNonZero) {
            EXPECT_NE(*status, 0);
            EXPECT_LT(*status, 128) << "killed by a signal";
        } else {
            EXPECT_EQ(*status, GetParam().status);
        }
    }
};

TEST_P(OnAHostileDisplay, EndsAsAUserWouldExpect) {
    const auto& hostile = GetParam();
    if (!hostile.opensWindow) {
        program = std::make_unique<xcheck::Process>(
            commandLine(), xcheck::environmentWith("DISPLAY", display->name()));
        expectEnd(program->startedAt(), xcheck::kPatience);
        EXPECT_NE(program->standardError(), "") << "the toolkit said nothing";
        EXPECT_EQ(xcheck::waitForWindow(x(), "hello glut", 0ms), 0u);
        return;
    }

    start();
    const auto arrow = xcheck::litRegion(firstLitFrame());
    EXPECT_TRUE(arrow.width() >= 6 && arrow.width() <= 8) << arrow.width();
    EXPECT_NEAR(arrow.centreX(), 200, 1);
    EXPECT_EQ(xcheck::waitForRedraws(x(), window, 4), 4) << "frames are not coming";

    const auto from = Clock::now();
    switch (hostile.event) {
    case Event::QuitKey:
        xcheck::pressKeys(x(), window, {"q"});
        break;
    case Event::ServerGoes:
        // Else, now and then, a write to the gone server kills it by SIGPIPE instead.
        EXPECT_TRUE(xcheck::ignoresSignal(program->pid(), SIGPIPE));
        display->shutDown();
        break;
    case Event::CloseRequest:
        ASSERT_TRUE(xcheck::requestClose(x(), window)) << "the window takes no WM_DELETE_WINDOW";
        break;
    }
    expectEnd(from, xcheck::kPatience);
}

INSTANTIATE_TEST_SUITE_P(Table, OnAHostileDisplay, testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
