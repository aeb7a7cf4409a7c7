// SPDX-License-Identifier: MIT
// The program's command line, which goes to GLUT: GLUT's own options, each as the manual page says
// it works. (An option that keeps it from starting is in refused_start_test.cpp.)
#include <iostream>

// gtest before Xlib, whose None macro it would trip over
#include "hello_glut.h"

#include <X11/Xutil.h>

namespace {

struct Option {
    const char* name;
    std::vector<std::string> arguments; // after -display and the test's display
    bool asksIconic;                    // asks a window manager to start it iconified
    const char* proves;
};

constexpr const char* kGlutsOwn =
    "GLUT's options: `-geometry` changes nothing; `-direct`, `-gldebug`, `-sync` and, without a "
    "window manager, `-iconic` run as usual, silently; anything else on the command line is "
    "ignored";

const Option kOptions[] = {
    {"DisplayAloneReachesTheToolkit",
     {},
     false,
     "its command line reaches GLUT (`-display :N`, no DISPLAY)"},
    {"GeometryChangesNothing", {"-geometry", "200x100+10+20"}, false, kGlutsOwn},
    {"DirectAsAlways", {"-direct"}, false, kGlutsOwn},
    {"GlDebugFindsNoError", {"-gldebug"}, false, kGlutsOwn},
    {"SyncRunsAsUsual", {"-sync"}, false, kGlutsOwn},
    {"IconicShownWithoutAWindowManager", {"-iconic"}, true, kGlutsOwn},
    {"AnythingElseIgnored", {"--frobnicate", "file.txt", "-x", "q"}, false, kGlutsOwn},
};

void PrintTo(const Option& option, std::ostream* out) { *out << option.name; }

class WithAnOption : public HelloGlut, public testing::WithParamInterface<Option> {};

// Each with `-display :N` and no DISPLAY in its environment, so the window shows only where the
// command line reached GLUT.
TEST_P(WithAnOption, DoesWhatTheManualPageSays) {
    const auto& option = GetParam();
    ROW("drawing,x-options", option.proves);
    Start how;
    how.arguments = {"-display", displayName()};
    how.arguments.insert(how.arguments.end(), option.arguments.begin(), option.arguments.end());
    start(how);
    const auto geometry = xcheck::geometryOf(x(), window);
    EXPECT_EQ(geometry.width, expected::kWindowWidth);
    EXPECT_EQ(geometry.height, expected::kWindowHeight);
    EXPECT_EQ(geometry.x, expected::kWindowX);
    EXPECT_EQ(geometry.y, expected::kWindowY);
    if (option.asksIconic) {
        XWMHints* hints = XGetWMHints(x(), window);
        ASSERT_NE(hints, nullptr) << "no WM_HINTS";
        EXPECT_TRUE((hints->flags & StateHint) != 0 && hints->initial_state == IconicState);
        XFree(hints);
    }
    EXPECT_TRUE(xcheck::isTheArrow(xcheck::litRegion(firstLitFrame())));
    EXPECT_EQ(xcheck::waitForRedraws(x(), window, 4), 4) << "frames are not coming";
    xcheck::pressKeys(x(), window, {"q"});
    EXPECT_EQ(program->waitForExit(xcheck::kPatience), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, WithAnOption, testing::ValuesIn(kOptions),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
