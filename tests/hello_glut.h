// SPDX-License-Identifier: MIT
#pragma once
// The fixture of the tests that run the real program: a virtual display of its own for every
// test, and the program started on it with its window found. A row that needs what the build
// under test lacks (tests/rows, tests/lacks) is skipped, with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "expected.h"
#include "flight.h"
#include "frame_counter.h"
#include "looks.h"
#include "process.h"
#include "rows.h"
#include "xdisplay.h"

class HelloGlut : public testing::Test {
protected:
    // How a test starts the program.
    struct Start {
        // Given, they are its command line, and it gets no DISPLAY: they say where to open.
        std::vector<std::string> arguments;
        // Options of the frame shim (FRAME_SHIM_FRAME_MS=n, FRAME_SHIM_MAP_DELAY_MS=n).
        std::vector<std::string> shimOptions;
        // The frame shim goes into the program, to count its frames and to give the time each
        // shows on the program's own clock; with shim options too, and always where the build is
        // emulated (HELLO_GLUT_PROGRAM_CLOCK).
        bool framesWatched = false;
    };

    void SetUp() final {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        if (const auto why =
                xcheck::whyLeftOut(std::string(test->test_suite_name()) + "." + test->name())) {
            GTEST_SKIP() << "left out: " << *why;
        }
        openDisplay();
    }
    void TearDown() override { endProgram(); }

    virtual void openDisplay() { display = std::make_unique<xcheck::VirtualDisplay>(); }
    // A command that runs the program, such as a tracer or Wine (HELLO_GLUT_LAUNCHER).
    virtual std::vector<std::string> launcher() const {
        const char* launcher = std::getenv("HELLO_GLUT_LAUNCHER");
        return launcher != nullptr ? std::vector<std::string>{launcher}
                                   : std::vector<std::string>{};
    }
    // What the program may write; it writes nothing of its own.
    virtual void checkOutput(const std::string& out, const std::string& err) const {
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "");
    }

    // The program's launcher, if any, the program, then `arguments`. The program is this
    // build's own, unless HELLO_GLUT_PROGRAM names another build of it (Windows, arm64...).
    std::vector<std::string> commandLine(const std::vector<std::string>& arguments = {}) const {
        const char* other = std::getenv("HELLO_GLUT_PROGRAM");
        auto argv = launcher();
        argv.emplace_back(other != nullptr ? other : HELLO_GLUT);
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return argv;
    }

    // An emulated build's speed is the emulator's and the machine's: there the shim slows the
    // program's clock HELLO_GLUT_PROGRAM_CLOCK times, for more frames in each of its seconds.
    static int clockSlowdown() {
        const char* slowdown = std::getenv("HELLO_GLUT_PROGRAM_CLOCK");
        return slowdown != nullptr ? std::max(1, std::atoi(slowdown)) : 1;
    }

    // Starts the program, and waits for its window.
    void start() { start(Start{}); }
    void start(const Start& how) {
        auto env = xcheck::environmentWith("DISPLAY", how.arguments.empty() ? displayName() : "");
        if (how.framesWatched || !how.shimOptions.empty() ||
            std::getenv("HELLO_GLUT_PROGRAM_CLOCK") != nullptr) {
            frameCounter = std::make_unique<xcheck::SharedFrameCounter>();
            auto entries = frameCounter->shimEntries();
            entries.push_back("FRAME_SHIM_CLOCK_SLOWDOWN=" + std::to_string(clockSlowdown()));
            entries.insert(entries.end(), how.shimOptions.begin(), how.shimOptions.end());
            for (const auto& entry : entries) {
                xcheck::setIn(env, entry);
            }
        }
        program = std::make_unique<xcheck::Process>(commandLine(how.arguments), env);
        window = xcheck::waitForWindow(x(), expected::kTitle);
        ASSERT_NE(window, 0u) << "no window on " << where()
                              << "; the program said: " << program->standardError();
    }

    // Ends the program, checking what it wrote.
    void endProgram() {
        if (program) {
            program->kill();
            checkOutput(program->standardOutput(), program->standardError());
        }
    }

    // Ends the program and waits for its window to go, so that another can start.
    void stop() {
        endProgram();
        xcheck::waitForNoWindow(x(), expected::kTitle);
        program.reset();
    }

    // The display the program is started on, and the tests' connection to it.
    virtual std::string displayName() const { return display->name(); }
    virtual Display* x() const { return display->connection(); }
    // The display and what serves it, for a failure message.
    virtual std::string where() const {
        return displayName() + ", served by " + xcheck::describeProcess(xcheck::serverPid(x()));
    }
    xcheck::Image capture() const { return xcheck::capture(x(), window); }

    // A capture and the time its frame shows: on the program's own clock where its frames are
    // watched, else the moment of the capture. None when the frames swapped as it was taken lie
    // too far apart.
    std::optional<xcheck::Shot> shoot() const {
        xcheck::Shot shot;
        const auto look = [&] {
            shot.image = capture();
            shot.taken =
                std::chrono::duration<double>(shot.image.takenAt - program->startedAt()).count();
        };
        if (!frameCounter) {
            look();
            shot.shows = shot.taken;
            return shot;
        }
        const auto shows = frameCounter->programSecondsAround(look);
        if (!shows) {
            return std::nullopt;
        }
        shot.shows = *shows;
        return shot;
    }
    xcheck::Flight watchFlight() const {
        return xcheck::watchFlight([this] { return shoot(); });
    }

    // Captures until the ship is on screen.
    xcheck::Image firstLitFrame() {
        for (auto deadline = xcheck::Clock::now() + xcheck::kPatience;
             xcheck::Clock::now() < deadline;) {
            auto image = capture();
            if (xcheck::litRegion(image).count > 0) {
                return image;
            }
        }
        ADD_FAILURE() << "the ship never showed on " << where();
        return {};
    }

    std::unique_ptr<xcheck::VirtualDisplay> display;
    std::unique_ptr<xcheck::SharedFrameCounter> frameCounter; // where the frame shim is in
    std::unique_ptr<xcheck::Process> program;
    Window window = 0;
};
