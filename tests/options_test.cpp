// SPDX-License-Identifier: MIT
// GLUT's own options on the program's command line, each as the manual page says it works.
#include <iostream>

// gtest before Xlib, whose None macro it would trip over
#include "hello_glut.h"

#include <X11/Xutil.h>

namespace {

struct Option {
    const char* name;
    std::vector<std::string> arguments; // after -display and the test's display
    bool runs;                          // else GLUT ends it with status 1, and says why
    bool asksIconic;                    // asks a window manager to start it iconified
};

const Option kOptions[] = {
    {"GeometryChangesNothing", {"-geometry", "200x100+10+20"}, true, false},
    {"DirectAsAlways", {"-direct"}, true, false},
    {"IndirectRefusedByTheServer", {"-indirect"}, false, false},
    {"GlDebugFindsNoError", {"-gldebug"}, true, false},
    {"SyncRunsAsUsual", {"-sync"}, true, false},
    {"IconicShownWithoutAWindowManager", {"-iconic"}, true, true},
    {"AnythingElseIgnored", {"--frobnicate", "file.txt", "-x", "q"}, true, false},
};

void PrintTo(const Option& option, std::ostream* out) { *out << option.name; }

class WithAnOption : public HelloGlut, public testing::WithParamInterface<Option> {
protected:
    void checkOutput(const std::string& out, const std::string& err) const override {
        EXPECT_EQ(out, "");
        if (GetParam().runs) {
            EXPECT_EQ(err, "");
        }
    }
};

TEST_P(WithAnOption, DoesWhatTheManualPageSays) {
    const auto& option = GetParam();
    std::vector<std::string> arguments{"-display", displayName()};
    arguments.insert(arguments.end(), option.arguments.begin(), option.arguments.end());
    if (!option.runs) {
        // The X server here, as most, refuses indirect GLX unless started with +iglx.
        program = std::make_unique<xcheck::Process>(commandLine(arguments),
                                                    xcheck::environmentWith("DISPLAY", ""));
        EXPECT_EQ(program->waitForExit(xcheck::kPatience), 1) << "still running, or not ended by 1";
        EXPECT_NE(program->standardError(), "") << "GLUT did not say why";
        std::cout << "GLUT said: " << program->standardError();
        return;
    }

    start(arguments);
    const auto geometry = xcheck::geometryOf(x(), window);
    EXPECT_EQ(geometry.width, 400);
    EXPECT_EQ(geometry.height, 400);
    EXPECT_EQ(geometry.x, 100);
    EXPECT_EQ(geometry.y, 100);
    if (option.asksIconic) {
        XWMHints* hints = XGetWMHints(x(), window);
        ASSERT_NE(hints, nullptr) << "no WM_HINTS";
        EXPECT_TRUE((hints->flags & StateHint) != 0 && hints->initial_state == IconicState);
        XFree(hints);
    }
    const auto arrow = xcheck::litRegion(firstLitFrame());
    EXPECT_TRUE(arrow.width() >= 6 && arrow.width() <= 8) << arrow.width();
    EXPECT_NEAR(arrow.centreX(), 200, 1);
    EXPECT_EQ(xcheck::waitForRedraws(x(), window, 4), 4) << "frames are not coming";
    xcheck::pressKeys(x(), window, {"q"});
    EXPECT_EQ(program->waitForExit(xcheck::kPatience), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, WithAnOption, testing::ValuesIn(kOptions),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
