// SPDX-License-Identifier: MIT
// The real program on the desktops its users have: under a window manager, and on a Wayland
// compositor through XWayland. Each case starts its own.
#include <iostream>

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
    {"OnWaylandThroughXWayland", Kind::Wayland, "drawing,keys-on-xwayland",
     "on Weston through XWayland: rising, other keys leave it running, q ends it"},
};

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

    for (const auto& keys : std::vector<std::vector<std::string>>{
             {"Shift_L", "q"}, {"Escape"}, {"a"}, {"Return"}, {"Control_L", "q"}}) {
        xcheck::pressKeys(x(), window, keys);
    }
    EXPECT_EQ(xcheck::waitForRedraws(x(), window, 4), 4) << "other keys stopped the frames";
    ASSERT_TRUE(program->running()) << "a key other than q ended it";

    if (GetParam().kind == Kind::WindowManager) {
        // The window manager's own close action, which its close button and task bars take.
        ASSERT_TRUE(xcheck::askWindowManagerToClose(x(), window));
    } else {
        xcheck::pressKeys(x(), window, {"q"});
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
