// SPDX-License-Identifier: MIT
#pragma once
// The fixture of the tests that run the real program: a virtual display of its own for every
// test, and the program started on it with its window found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "flight.h"
#include "frame_counter.h"
#include "process.h"
#include "xdisplay.h"

// The view is 60 units across the 400-pixel window; the ship rises at 10 units a second.
constexpr double kPixelsPerUnit = 400 / 60.0;
constexpr double kPixelsPerSecond = 10 * kPixelsPerUnit; // 66.7

// The program under test: this build's own, unless HELLO_GLUT_PROGRAM names another build of it
// (for arm64, or for Windows), which the command in HELLO_GLUT_LAUNCHER starts if set (Wine).
inline std::string programUnderTest() {
    const char* other = std::getenv("HELLO_GLUT_PROGRAM");
    return other != nullptr ? other : HELLO_GLUT;
}
inline std::vector<std::string> launcherOfProgram() {
    const char* launcher = std::getenv("HELLO_GLUT_LAUNCHER");
    return launcher != nullptr ? std::vector<std::string>{launcher} : std::vector<std::string>{};
}
// An emulated build's speed is the emulator's and the machine's: there HELLO_GLUT_PROGRAM_CLOCK
// asks that the rows read the time a frame shows from the program's own clock, through the frame
// shim, which slows that clock that many times, for more frames in each of its seconds.
inline const char* programClockSlowdown() { return std::getenv("HELLO_GLUT_PROGRAM_CLOCK"); }

class HelloGlut : public testing::Test {
protected:
    void SetUp() override { display = std::make_unique<xcheck::VirtualDisplay>(); }
    void TearDown() override { endProgram(); }

    virtual std::string programPath() const { return programUnderTest(); }
    // A command that runs the program, such as a tracer or Wine.
    virtual std::vector<std::string> launcher() const { return launcherOfProgram(); }
    // What the program may write; it writes nothing of its own.
    virtual void checkOutput(const std::string& out, const std::string& err) const {
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "");
    }

    // The command that starts the program: its launcher, if any, the program, then `arguments`.
    std::vector<std::string> commandLine(const std::vector<std::string>& arguments = {}) const {
        auto argv = launcher();
        argv.push_back(programPath());
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return argv;
    }

    // Starts the program with DISPLAY set to the test's display, or, when given arguments, with
    // those and no DISPLAY at all; `environment` adds entries such as LD_PRELOAD=... Its clock is
    // watched where HELLO_GLUT_PROGRAM_CLOCK asks, unless `environment` brings a shim of its own.
    void start(const std::vector<std::string>& arguments = {},
               const std::vector<std::string>& environment = {}) {
        startWatchingItsClock(programClockSlowdown(), arguments, environment);
    }

    // Starts the program as start() does, with the time each frame shows read from its own clock
    // even where HELLO_GLUT_PROGRAM_CLOCK does not ask for it, and then at its own speed;
    // `environment` adds entries for the frame shim, such as FRAME_SHIM_FRAME_MS=...
    void startReadingItsClock(const std::vector<std::string>& environment = {}) {
        const char* slowdown = programClockSlowdown();
        startWatchingItsClock(slowdown != nullptr ? slowdown : "1", {}, environment);
    }

    // What both starts do: the program's clock, slowed `slowdown` times, watched unless that is
    // null.
    void startWatchingItsClock(const char* slowdown, const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment) {
        auto env = xcheck::environmentWith("DISPLAY", arguments.empty() ? displayName() : "");
        programClock.reset();
        std::vector<std::string> entries;
        const bool shimmed =
            std::any_of(environment.begin(), environment.end(), [](const auto& entry) {
                return entry.rfind("FRAME_SHIM_COUNTER=", 0) == 0;
            });
        if (slowdown != nullptr && !shimmed) {
            programClock = std::make_unique<xcheck::SharedFrameCounter>();
            entries =
                withShim(*programClock, {std::string("FRAME_SHIM_CLOCK_SLOWDOWN=") + slowdown});
        }
        entries.insert(entries.end(), environment.begin(), environment.end());
        for (const auto& entry : entries) {
            xcheck::setIn(env, entry);
        }
        program = std::make_unique<xcheck::Process>(commandLine(arguments), env);
        window = xcheck::waitForWindow(x(), "hello glut");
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
        xcheck::waitForNoWindow(x(), "hello glut");
        program.reset();
    }

    // Entries that preload the frame shim, pointed at `counter`, and then `more`.
    static std::vector<std::string> withShim(const xcheck::SharedFrameCounter& counter,
                                             const std::vector<std::string>& more = {}) {
        auto entries = counter.shimEntries();
        entries.insert(entries.end(), more.begin(), more.end());
        return entries;
    }

    // The display the program is started on, and the tests' connection to it.
    virtual std::string displayName() const { return display->name(); }
    virtual Display* x() const { return display->connection(); }
    // The display and what serves it, for a failure message.
    virtual std::string where() const {
        return displayName() + ", served by " + xcheck::describeProcess(xcheck::serverPid(x()));
    }
    xcheck::Image capture() const { return xcheck::capture(x(), window); }

    // A capture and the time its frame shows: on the program's own clock where it is read, else
    // the moment of the capture. None when the frames swapped as it was taken lie too far apart.
    std::optional<xcheck::Shot> shoot() const {
        xcheck::Shot shot;
        const auto look = [&] {
            shot.image = capture();
            shot.taken =
                std::chrono::duration<double>(shot.image.takenAt - program->startedAt()).count();
        };
        if (!programClock) {
            look();
            shot.shows = shot.taken;
            return shot;
        }
        const auto shows = programClock->programSecondsAround(look);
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
    std::unique_ptr<xcheck::SharedFrameCounter> programClock;
    std::unique_ptr<xcheck::Process> program;
    Window window = 0;
};
