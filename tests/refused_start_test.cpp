// SPDX-License-Identifier: MIT
// Starts the toolkit refuses: no display to open, a display it cannot draw on, an option the X
// server will not have. Each ends by itself with GLUT's error and status 1, and opens no window.
#include <unistd.h>

#include <iostream>

// gtest before Xlib, whose None macro it would trip over
#include "hello_glut.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kMissing = ":9999"; // a display that no server answers

enum class Pointed { Nowhere, AtTheMissing, AtOurs };

struct Refusal {
    const char* name;
    Pointed display;                    // where it is pointed
    bool onTheCommandLine;              // by -display and no DISPLAY, or by DISPLAY
    std::vector<std::string> more;      // more of its command line
    std::string screen;                 // of our display: Xvfb's WIDTHxHEIGHTxDEPTH
    std::vector<std::string> extension; // of our display: more Xvfb options
    const char* needs;
    const char* proves;
};

constexpr const char* kNoDisplay = "no display, or none that a server answers: GLUT's error and 1";
constexpr const char* kNoGlx = "no GLX; only 8-bit visuals: GLUT's error and 1";

const Refusal kRefusals[] = {
    {"NoDisplayAtAll", Pointed::Nowhere, false, {}, "1024x768x24", {}, "x-faults", kNoDisplay},
    {"NoServerForDisplay",
     Pointed::AtTheMissing,
     false,
     {},
     "1024x768x24",
     {},
     "x-faults",
     kNoDisplay},
    {"NoServerForTheDisplayOption",
     Pointed::AtTheMissing,
     true,
     {},
     "1024x768x24",
     {},
     "x-faults,x-options",
     kNoDisplay},
    {"ServerWithoutGlx",
     Pointed::AtOurs,
     false,
     {},
     "1024x768x24",
     {"-extension", "GLX"},
     "x-faults",
     kNoGlx},
    {"OnlyEightBitVisuals", Pointed::AtOurs, false, {}, "1024x768x8", {}, "x-faults", kNoGlx},
    // The X server here, as most, refuses indirect GLX unless started with +iglx.
    {"IndirectRefusedByTheServer",
     Pointed::AtOurs,
     true,
     {"-indirect"},
     "1024x768x24",
     {},
     "x-options",
     "`-indirect`, which the X server refuses: GLUT's error and 1"},
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class RefusedStart : public HelloGlut, public testing::WithParamInterface<Refusal> {
protected:
    void openDisplay() override {
        display = std::make_unique<xcheck::VirtualDisplay>(GetParam().screen, GetParam().extension);
    }
    // It says why; on standard output, nothing.
    void checkOutput(const std::string& out, const std::string& err) const override {
        EXPECT_EQ(out, "");
        EXPECT_NE(err, "") << "GLUT did not say why";
    }
};

TEST_P(RefusedStart, EndsWithTheToolkitsError) {
    const auto& refusal = GetParam();
    ROW(refusal.needs, refusal.proves);
    ASSERT_NE(access("/tmp/.X11-unix/X9999", F_OK), 0) << "display :9999 exists here";
    std::string name; // Pointed::Nowhere
    if (refusal.display == Pointed::AtOurs) {
        name = displayName();
    } else if (refusal.display == Pointed::AtTheMissing) {
        name = kMissing;
    }
    std::vector<std::string> arguments;
    if (refusal.onTheCommandLine) {
        arguments = {"-display", name};
    }
    arguments.insert(arguments.end(), refusal.more.begin(), refusal.more.end());
    program = std::make_unique<xcheck::Process>(
        commandLine(arguments),
        xcheck::environmentWith("DISPLAY", refusal.onTheCommandLine ? "" : name));
    const auto status = program->waitForExit(xcheck::kPatience);
    if (!status) {
        FAIL() << "still running";
    }
    std::cout << refusal.name << ": status " << *status
              << "; GLUT said: " << program->standardError();
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(xcheck::waitForWindow(x(), expected::kTitle, 0ms), 0u) << "it opened a window";
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedStart, testing::ValuesIn(kRefusals),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
