// SPDX-License-Identifier: MIT
// The real program on the desktops its users have: under a window manager, and on a Wayland
// compositor through XWayland. Each case starts its own.
#include <iostream>
#include <thread>

// gtest before Xlib, whose None macro it would trip over
#include "hello_glut.h"

#include "desktop.h"
#include "flight.h"

namespace {

using namespace std::chrono_literals;

enum class Kind { WindowManager, Wayland };

struct FriendlyDesktop {
    const char* name;
    Kind kind;
    const char* needs;
    const char* proves;
};

const FriendlyDesktop kDesktops[] = {
    {"UnderAWindowManager", Kind::WindowManager, "drawing,x-placement",
     "under openbox: framed at {place}, titled, rising, closed by the window manager"},
    {"OnWaylandThroughXWayland", Kind::Wayland, "drawing",
     "on Weston through XWayland: rising, other keys leave it running, q ends it"},
};

// How many of `wanted` key presses the window was sent, as the test's own connection saw them.
int keyPressesSeen(Display* x, Window window, int wanted) {
    int seen = 0;
    for (const auto deadline = xcheck::Clock::now() + xcheck::kPatience;
         seen < wanted && xcheck::Clock::now() < deadline;) {
        XEvent event;
        if (XCheckWindowEvent(x, window, KeyPressMask, &event) != 0) {
            ++seen;
        } else {
            std::this_thread::sleep_for(10ms);
        }
    }
    return seen;
}

void PrintTo(const FriendlyDesktop& desktop, std::ostream* out) { *out << desktop.name; }

class OnADesktop : public HelloGlut, public testing::WithParamInterface<FriendlyDesktop> {
protected:
    void openDisplay() override {
        if (GetParam().kind == Kind::WindowManager) {
            desktop = std::make_unique<xcheck::WindowManagerDesktop>();
        } else {
            desktop = std::make_unique<xcheck::WaylandDesktop>();
        }
    }
    void TearDown() override {
        HelloGlut::TearDown();
        desktop.reset();
    }
    std::string displayName() const override { return desktop->name(); }
    Display* x() const override { return desktop->connection(); }
    std::string where() const override { return HelloGlut::where() + "; " + desktop->log(); }

    std::unique_ptr<xcheck::Desktop> desktop;
};

TEST_P(OnADesktop, ShowsTheShipRisingAndEndsAsTheUserAsks) {
    ROW(GetParam().needs, GetParam().proves);
    start();
    const auto geometry = xcheck::geometryOf(x(), window);
    EXPECT_EQ(geometry.width, expected::kWindowWidth);
    EXPECT_EQ(geometry.height, expected::kWindowHeight);
    if (GetParam().kind == Kind::WindowManager) {
        // Placed where the program asked, decorated, and titled by the window manager itself.
        const auto frame = xcheck::geometryOf(x(), xcheck::frameOf(x(), window));
        EXPECT_EQ(frame.x, expected::kWindowX);
        EXPECT_EQ(frame.y, expected::kWindowY);
        EXPECT_GT(geometry.y, frame.y) << "no title bar above the window";
        EXPECT_EQ(xcheck::textProperty(x(), window, "_NET_WM_VISIBLE_NAME"), expected::kTitle);
    } else {
        // A Wayland compositor places windows as it likes; the title is the program's own.
        EXPECT_EQ(xcheck::textProperty(x(), window, "WM_NAME"), expected::kTitle);
    }

    const auto first = firstLitFrame();
    const double firstLitSeconds =
        std::chrono::duration<double>(first.takenAt - program->startedAt()).count();
    const auto flight = flyAcross();
    EXPECT_TRUE(xcheck::isItsFlight(flight));
    std::cout << GetParam().name << ": first lit frame " << firstLitSeconds << " s after start; "
              << flight.pixelsPerSecond << " px/s over " << flight.sightings.size()
              << " captures\n";

    // The window's key presses come to the test too, so that a key lost on its way cannot pass for
    // one the program ignored.
    XSelectInput(x(), window, KeyPressMask);
    int pressed = 0;
    for (const auto& keys : std::vector<std::vector<std::string>>{
             {"Shift_L", "q"}, {"Escape"}, {"a"}, {"Return"}, {"Control_L", "q"}}) {
        desktop->pressKeys(window, keys);
        pressed += static_cast<int>(keys.size());
    }
    EXPECT_EQ(keyPressesSeen(x(), window, pressed), pressed) << "not every key reached the window";
    EXPECT_EQ(xcheck::waitForRedraws(x(), window, 4), 4) << "other keys stopped the frames";
    ASSERT_TRUE(program->running()) << "a key other than q ended it";

    if (GetParam().kind == Kind::WindowManager) {
        // The window manager's own close action, which its close button and task bars take.
        ASSERT_TRUE(xcheck::askWindowManagerToClose(x(), window));
    } else {
        desktop->pressKeys(window, {"q"});
    }
    EXPECT_EQ(program->waitForExit(xcheck::kPatience), 0) << "on " << where();

    if (GetParam().kind == Kind::Wayland) {
        EXPECT_TRUE(dynamic_cast<xcheck::WaylandDesktop&>(*desktop).stop())
            << "the compositor or its XWayland kept running";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OnADesktop, testing::ValuesIn(kDesktops),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
