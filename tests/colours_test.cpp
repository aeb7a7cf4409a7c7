// SPDX-License-Identifier: MIT
// What the X server shows of four colours drawn through GLX alone (glx_arrow colours): white,
// red, green and blue, or, where HELLO_GLUT_COLOURS_SEEN records what a GL is known to show
// instead ("r,g,b/r,g,b/r,g,b/r,g,b", clockwise from the top left), that.
#include <gtest/gtest.h> // before Xlib, whose None macro it would trip over

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "process.h"
#include "xdisplay.h"

namespace {

const std::uint32_t kDrawn[] = {0xffffff, 0xff0000, 0x0000ff, 0x00ff00};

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

TEST(WithoutGlut, ShowsFourColoursAsTheyAreDrawn) {
    const char* other = std::getenv("HELLO_GLUT_GLX");
    const xcheck::VirtualDisplay display;
    xcheck::Process program({other != nullptr ? other : HELLO_GLUT_GLX, "colours"},
                            xcheck::environmentWith("DISPLAY", display.name()));
    const Window window = xcheck::waitForWindow(display.connection(), "hello glut");
    ASSERT_NE(window, 0u) << "no window; it said: " << program.standardError();
    // Two frames on, the one captured is whole.
    ASSERT_EQ(xcheck::waitForRedraws(display.connection(), window, 2), 2) << "no frames";
    const auto image = xcheck::capture(display.connection(), window);
    const int corners[][2] = {{100, 100}, {300, 100}, {300, 300}, {100, 300}};
    std::vector<std::uint32_t> seen;
    for (const auto& [x, y] : corners) {
        seen.push_back(image.at(x, y));
    }
    const auto expected = expectedColours();
    ASSERT_EQ(expected.size(), 4u) << "HELLO_GLUT_COLOURS_SEEN is not four colours";
    for (size_t i = 0; i < seen.size(); ++i) {
        std::cout << "drawn " << rgb(kDrawn[i]) << ", shown " << rgb(seen[i]) << "\n";
        EXPECT_EQ(rgb(seen[i]), rgb(expected[i])) << "for " << rgb(kDrawn[i]);
    }
    program.kill();
}

} // namespace
