// SPDX-License-Identifier: MIT
#pragma once
// The fixture of the tests that run the real program: a virtual display of its own for every
// test, and the program started on it with its window found. Each end-to-end row begins with ROW,
// which says what it needs and proves: one that needs what the build under test lacks
// (tests/lacks) is skipped, with the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "expected.h"
#include "flight.h"
#include "frame_counter.h"
#include "looks.h"
#include "process.h"
#include "rows.h"
#include "xdisplay.h"

// The first statement of an end-to-end row: what it needs of a build beyond a program that
// starts on an X server (needs as tests/lacks names them, comma-separated, or ""), and what it
// proves, as the testing page's table says it ({title}, {size}, {place}, {arrow} and {speed}
// stand for what the tests expect, tests/expected.json). Where the build under test lacks a need,
// the row skips itself, saying why; `e2e_test --rows` lists every row so, and runs none.
// A macro, as GTEST_SKIP returns from the row's own body.
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage)
#define ROW(needs, proves)                                                                         \
    if (const auto whyLeftOut = xcheck::declareRow(needs, proves)) {                               \
        GTEST_SKIP() << "left out: " << *whyLeftOut;                                               \
    }

class HelloGlut : public testing::Test {
protected:
    // How the program's clock runs while a test looks at it.
    enum class ProgramClock {
        // Held by a shim in the program where the test sets it (showAt): the ship waits for the
        // test, so that a busy machine makes a test slower, never its verdict another.
        Held,
        // As the program finds it: the frame shim goes in only to count or pace the frames.
        Real,
    };
    // How a test starts the program.
    struct Start {
        // Given, they are its command line, and it gets no DISPLAY: they say where to open.
        std::vector<std::string> arguments;
        // Options of the frame shim (FRAME_SHIM_FRAME_MS=n, FRAME_SHIM_MAP_DELAY_MS=n).
        std::vector<std::string> shimOptions;
        ProgramClock clock = ProgramClock::Held;
        bool framesCounted = false; // on the real clock too
    };

    void SetUp() final {
        if (!xcheck::listingRows()) {
            openDisplay();
        }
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

    // An emulated build's speed is the emulator's and the machine's (HELLO_GLUT_EMULATED): there
    // even the row that times the ship by the real clock holds the program's.
    static bool emulated() { return std::getenv("HELLO_GLUT_EMULATED") != nullptr; }

    // Starts the program, and waits for its window.
    void start() { start(Start{}); }
    void start(const Start& how) {
        auto env = xcheck::environmentWith("DISPLAY", how.arguments.empty() ? displayName() : "");
        clockHeld = how.clock == ProgramClock::Held;
        if (clockHeld || how.framesCounted || !how.shimOptions.empty()) {
            frameCounter = std::make_unique<xcheck::SharedFrameCounter>();
            auto entries = frameCounter->shimEntries();
            if (clockHeld) {
                entries.emplace_back("FRAME_SHIM_CLOCK_HELD=1");
            }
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

    // Holds the program's clock `seconds` past its start, and captures the window once the
    // program has drawn `frames` frames (two or more) from that time on. A frame stands still on
    // a held clock, so that it stays on screen until the clock moves again.
    xcheck::Image showAt(double seconds, int frames = 2) {
        const std::chrono::milliseconds held(std::lround(seconds * 1000));
        frameCounter->holdClockAt(held);
        // Once the program's own thread has read it, every frame it begins shows it.
        for (auto deadline = xcheck::Clock::now() + xcheck::kPatience;
             frameCounter->readAt() != held;) {
            if (xcheck::Clock::now() > deadline || !program->running()) {
                ADD_FAILURE() << "the program did not read its clock at " << seconds << " s";
                return capture();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Of the frames the server takes from now on, one may have been drawn from an earlier
        // reading (on Windows the program reads its clock in its loop too): two on, one is of
        // this time.
        EXPECT_EQ(xcheck::waitForRedraws(x(), window, frames, xcheck::kPatience, program.get()),
                  frames)
            << "no frames showing " << seconds << " s";
        return capture();
    }

    // From `from` seconds on the program's held clock, presses each of `keys` in turn, and after
    // each moves the clock on by `step` and hands `seen` the arrow of that time.
    void pressInFlight(
        const std::vector<std::vector<std::string>>& keys, double from, double step,
        const std::function<void(const std::string&, double, const xcheck::LitRegion&)>& seen) {
        double at = from;
        for (const auto& pressed : keys) {
            std::string named; // as Shift_L+q
            for (const auto& key : pressed) {
                named += (named.empty() ? "" : "+") + key;
            }
            xcheck::pressKeys(x(), window, pressed);
            // The toolkit reads what came before it draws: two frames on, the key has been handled.
            xcheck::waitForRedraws(x(), window, 2);
            ASSERT_TRUE(program->running()) << "ended by " << named;
            at += step;
            seen(named, at, xcheck::litRegion(showAt(at)));
        }
    }

    // Shots of the ship as it crosses, each with the time its frame shows: on the held clock, the
    // clock moved on `step` seconds a shot; on the real one, the moment the X server took the
    // frame, from a capture with the server held.
    xcheck::Flight flyAcross(double step = 0.1) {
        if (clockHeld) {
            return xcheck::watchFlight([this, step, at = 0.0]() mutable {
                at += step;
                return xcheck::Shot{showAt(at), at};
            });
        }
        xcheck::FrameArrivals arrivals(x(), window);
        return xcheck::watchFlight([&]() -> std::optional<xcheck::Shot> {
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // spread over the flight
            auto arrival = arrivals.captureLatest();
            if (!arrival) {
                return std::nullopt;
            }
            const std::chrono::duration<double> shows = arrival->takenAt - program->startedAt();
            return xcheck::Shot{std::move(arrival->image), shows.count()};
        });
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
    std::unique_ptr<xcheck::SharedFrameCounter> frameCounter; // where a shim is in
    bool clockHeld = false;
    std::unique_ptr<xcheck::Process> program;
    Window window = 0;
};
