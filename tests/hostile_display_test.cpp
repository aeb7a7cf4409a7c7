// SPDX-License-Identifier: MIT
// The real program on displays that work against it once it runs, each case as a user would see
// it. (Displays it cannot start on are in refused_start_test.cpp.)
#include <csignal>
#include <iostream>

// gtest before Xlib, whose None macro it would trip over
#include "hello_glut.h"

namespace {

using xcheck::Clock;

enum class Event { QuitKey, ServerGoes, CloseRequest };

struct HostileDisplay {
    const char* name;
    std::string screen; // Xvfb's WIDTHxHEIGHTxDEPTH
    Event event;        // what happens while it runs
    int status;         // how it ends
    bool silent;        // writes nothing on the way
    const char* needs;
    const char* proves;
};

const HostileDisplay kCases[] = {
    {"ServerGoesAwayMidRun", "1024x768x24", Event::ServerGoes, 1, false, "drawing,x-faults",
     "the X server killed: status 1 and Xlib's message, never a signal"},
    {"WindowManagerAsksToClose", "1024x768x24", Event::CloseRequest, 0, true,
     "drawing,close-request", "a close request (WM_DELETE_WINDOW) ends it with 0, silently"},
    {"SixteenBitDisplay", "1024x768x16", Event::QuitKey, 0, true, "drawing,x-faults",
     "a 16-bit display: the arrow, and q ends it"},
};

void PrintTo(const HostileDisplay& hostile, std::ostream* out) { *out << hostile.name; }

double secondsSince(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

class OnAHostileDisplay : public HelloGlut, public testing::WithParamInterface<HostileDisplay> {
protected:
    void openDisplay() override {
        display = std::make_unique<xcheck::VirtualDisplay>(GetParam().screen);
    }
    void checkOutput(const std::string& out, const std::string& err) const override {
        EXPECT_EQ(out, "");
        if (GetParam().silent) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_NE(err, "") << "it ended without a word";
        }
    }
};

TEST_P(OnAHostileDisplay, EndsAsAUserWouldExpect) {
    const auto& hostile = GetParam();
    ROW(hostile.needs, hostile.proves);
    start();
    EXPECT_TRUE(xcheck::isTheArrow(xcheck::litRegion(firstLitFrame())));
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
    const auto status = program->waitForExit(xcheck::kPatience);
    if (!status) {
        FAIL() << "still running " << secondsSince(from) << " s on";
    }
    std::cout << hostile.name << ": ended with status " << *status << " after "
              << secondsSince(from) << " s; it said: " << program->standardError() << "\n";
    EXPECT_EQ(*status, hostile.status);
}

INSTANTIATE_TEST_SUITE_P(Table, OnAHostileDisplay, testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
