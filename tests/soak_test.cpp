// SPDX-License-Identifier: MIT
// Half a minute of a window being handled roughly: resized, hidden, shown, typed at.
#include "hello_glut.h" // gtest before Xlib, whose None macro it would trip over

#include <algorithm>
#include <iostream>
#include <thread>

namespace {

using namespace std::chrono_literals;

long median(std::vector<long> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

TEST_F(HelloGlut, SurvivesHalfAMinuteOfResizingHidingAndKeys) {
    Start how;
    how.clock = ProgramClock::Real;
    how.framesCounted = true;
    start(how);
    const unsigned ownWidth = expected::kWindowWidth, ownHeight = expected::kWindowHeight;
    const std::vector<std::pair<unsigned, unsigned>> sizes = {
        {1, 1}, {900, 700}, {37, ownHeight}, {ownWidth, 1}, {1000, 760}, {ownWidth, ownHeight}};
    const std::vector<std::vector<std::string>> keys = {{"a"},     {"Shift_L", "q"},   {"Escape"},
                                                        {"space"}, {"Control_L", "q"}, {"F5"}};

    std::vector<long> resident; // once a round, back at its own size
    for (auto end = xcheck::Clock::now() + std::chrono::seconds(30); xcheck::Clock::now() < end;) {
        for (const auto& [width, height] : sizes) {
            XResizeWindow(x(), window, width, height);
            XSync(x(), False);
            std::this_thread::sleep_for(120ms);
        }
        XUnmapWindow(x(), window);
        XSync(x(), False);
        std::this_thread::sleep_for(100ms);
        XMapWindow(x(), window);
        XSync(x(), False);
        std::this_thread::sleep_for(150ms);
        xcheck::pressKeys(x(), window, keys[resident.size() % keys.size()]);
        std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(program->running()) << "ended after " << resident.size() << " rounds";
        resident.push_back(program->residentKb());
    }

    const auto swaps = frameCounter->swaps();
    std::this_thread::sleep_for(500ms);
    EXPECT_GT(frameCounter->swaps(), swaps + 10) << "no longer drawing";

    // Flat after a warm-up of a third of the run. Mesa takes a few MB more once or twice on the
    // way (2.4 MB seen here) and keeps them; a leak of 64 bytes a frame would pass 4 MB.
    ASSERT_GE(resident.size(), 15u);
    const auto warm = resident.begin() + static_cast<std::ptrdiff_t>(resident.size() / 3);
    const long afterWarmUp = median({warm, warm + 5});
    const long atTheEnd = median({resident.end() - 5, resident.end()});
    std::cout << resident.size() << " rounds; resident " << resident.front() << " kB at first, "
              << afterWarmUp << " kB after warm-up, " << atTheEnd << " kB at the end\n";
    EXPECT_LE(atTheEnd, afterWarmUp + 4096);

    xcheck::pressKeys(x(), window, {"q"});
    EXPECT_EQ(program->waitForExit(xcheck::kPatience), 0);
}

} // namespace
