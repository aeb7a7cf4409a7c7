// SPDX-License-Identifier: MIT
// The ship and four colours drawn through GLX alone, without GLUT (glx_arrow), as the X server
// shows them: what is wrong here is the GL's doing, not the toolkit's. Where the build under test
// lacks what a check needs (tests/lacks), the check expects the fault the build is known for, and
// fails the day it is mended.
#include <gtest/gtest.h> // before Xlib, whose None macro it would trip over

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "expected.h"
#include "looks.h"
#include "process.h"
#include "rows.h"
#include "xdisplay.h"

namespace {

// White, red, blue and green, clockwise from the top left, as glx_arrow draws them.
const std::uint32_t kDrawn[] = {0xffffff, 0xff0000, 0x0000ff, 0x00ff00};

// What the four quarters show: as drawn, or where HELLO_GLUT_COLOURS_SEEN records what a GL is
// known to show instead ("r,g,b/r,g,b/r,g,b/r,g,b", in the same order), that.
std::vector<std::uint32_t> expectedColours() {
    const char* seen = std::getenv("HELLO_GLUT_COLOURS_SEEN");
    if (seen == nullptr) {
        return {std::begin(kDrawn), std::end(kDrawn)};
    }
    std::vector<std::uint32_t> colours;
    std::istringstream words(seen);
    for (std::string word; std::getline(words, word, '/');) {
        unsigned red = 0, green = 0, blue = 0;
        if (std::sscanf(word.c_str(), "%u,%u,%u", &red, &green, &blue) == 3) {
            colours.push_back((red << 16) | (green << 8) | blue);
        }
    }
    return colours;
}

std::string rgb(std::uint32_t pixel) {
    return std::to_string(pixel >> 16) + "," + std::to_string((pixel >> 8) & 0xff) + "," +
           std::to_string(pixel & 0xff);
}

// glx_arrow, with `arguments`, on a display of its own: a whole frame of its window, or why not.
testing::AssertionResult frameOf(const std::vector<std::string>& arguments, xcheck::Image& frame) {
    const char* other = std::getenv("HELLO_GLUT_GLX");
    const xcheck::VirtualDisplay display;
    auto argv = arguments;
    argv.insert(argv.begin(), other != nullptr ? other : HELLO_GLUT_GLX);
    xcheck::Process program(argv, xcheck::environmentWith("DISPLAY", display.name()));
    const Window window = xcheck::waitForWindow(display.connection(), expected::kTitle);
    if (window == 0) {
        return testing::AssertionFailure() << "no window; it said: " << program.standardError();
    }
    // Two frames on, the one captured is whole.
    if (xcheck::waitForRedraws(display.connection(), window, 2, xcheck::kPatience, &program) != 2) {
        return testing::AssertionFailure() << "no frames; it said: " << program.standardError();
    }
    frame = xcheck::capture(display.connection(), window);
    program.kill();
    return testing::AssertionSuccess();
}

// `result`, where the build has all of `needs`; else its failure, which the build is known for.
void expectUnlessLacking(const testing::AssertionResult& result,
                         const std::vector<std::string>& needs) {
    if (const auto why = xcheck::lacking(needs)) {
        std::cout << "expected to fail, as " << *why << "\n";
        EXPECT_FALSE(result) << "it passes, though " << *why
                             << ": mended? Then take the line out of tests/lacks";
    } else {
        EXPECT_TRUE(result);
    }
}

testing::AssertionResult showsTheArrowInWhiteOnBlack() {
    xcheck::Image frame;
    auto drawn = frameOf({}, frame);
    if (!drawn) {
        return drawn;
    }
    const auto arrow = xcheck::isTheArrow(xcheck::litRegion(frame));
    return arrow ? xcheck::isWhiteOnBlack(frame) : arrow;
}

TEST(WithoutGlut, DrawsTheArrowInWhiteLinesOnBlack) {
    expectUnlessLacking(showsTheArrowInWhiteOnBlack(), {"drawing", "colours"});
}

testing::AssertionResult showsFourColoursAsExpected() {
    xcheck::Image frame;
    auto drawn = frameOf({"colours"}, frame);
    if (!drawn) {
        return drawn;
    }
    const auto expected = expectedColours();
    if (expected.size() != 4) {
        return testing::AssertionFailure() << "HELLO_GLUT_COLOURS_SEEN is not four colours";
    }
    const int w = expected::kWindowWidth, h = expected::kWindowHeight;
    const int middles[][2] = {
        {w / 4, h / 4}, {3 * w / 4, h / 4}, {3 * w / 4, 3 * h / 4}, {w / 4, 3 * h / 4}};
    bool asExpected = true;
    for (size_t i = 0; i < 4; ++i) {
        const auto shown = frame.at(middles[i][0], middles[i][1]);
        std::cout << "drawn " << rgb(kDrawn[i]) << ", shown " << rgb(shown) << "\n";
        asExpected = asExpected && shown == expected[i];
    }
    if (asExpected) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the quarters are not as expected (above)";
}

TEST(WithoutGlut, ShowsFourColoursAsTheyAreDrawn) {
    expectUnlessLacking(showsFourColoursAsExpected(), {"drawing"});
}

} // namespace
