// SPDX-License-Identifier: MIT
// Every OpenGL and GLX call the program makes, recorded by apitrace while it runs on a virtual
// display: the set-up asks for exactly its window, and each frame is exactly the frame cycle.
#include "hello_glut.h" // gtest before Xlib, whose None macro it would trip over

#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

namespace {

// One frame of the program, as apitrace prints it; the ship's height goes where {y} is.
const std::vector<std::string> kFrame = {
    "glMatrixMode(mode = GL_PROJECTION)",
    "glLoadIdentity()",
    "glOrtho(left = -30, right = 30, bottom = -30, top = 30, zNear = -1, zFar = 1)",
    "glMatrixMode(mode = GL_MODELVIEW)",
    "glLoadIdentity()",
    "glClear(mask = GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT)",
    "glPushMatrix()",
    "glTranslatef(x = 0, y = {y}, z = 0)",
    "glRotatef(angle = 0, x = 0, y = 0, z = 1)",
    "glBegin(mode = GL_LINES)",
    "glVertex2f(x = 0, y = -1)",
    "glVertex2f(x = 0, y = 1)",
    "glVertex2f(x = -0.5, y = 0)",
    "glVertex2f(x = 0, y = 1)",
    "glVertex2f(x = 0, y = 1)",
    "glVertex2f(x = 0.5, y = 0)",
    "glEnd()",
    "glPopMatrix()",
    "glFlush()", // glutSwapBuffers's own
};

// Calls that GLUT makes on its own: making its context current, its default reshape and the
// clean-up at exit. (The flush that glutSwapBuffers makes is expected in every frame.)
bool madeByTheToolkit(const std::string& call) {
    const auto name = call.substr(0, call.find('('));
    const std::string fake = "// fake";
    return name == "glXMakeContextCurrent" || name == "glXMakeCurrent" || name == "glViewport" ||
           name == "glXDestroyContext" ||
           (call.size() >= fake.size() &&
            call.compare(call.size() - fake.size(), fake.size(), fake) == 0);
}

// The height in a call "glTranslatef(x = 0, y = Y, z = 0)", or nothing if it is not such a call.
std::optional<std::string> heightTranslatedTo(const std::string& call) {
    const std::string head = "glTranslatef(x = 0, y = ", tail = ", z = 0)";
    if (call.size() <= head.size() + tail.size() || call.rfind(head, 0) != 0 ||
        call.compare(call.size() - tail.size(), tail.size(), tail) != 0) {
        return std::nullopt;
    }
    return call.substr(head.size(), call.size() - head.size() - tail.size());
}

class Traced : public HelloGlut {
protected:
    std::vector<std::string> launcher() const override {
        return {"apitrace", "trace", "--api", "gl", "-o", tracePath};
    }

    // apitrace reports on stderr; the program itself says nothing.
    void checkOutput(const std::string& out, const std::string& err) const override {
        EXPECT_EQ(out, "");
        std::istringstream lines(err);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_EQ(line.rfind("apitrace: ", 0), 0u) << line;
        }
    }

    void TearDown() override {
        HelloGlut::TearDown();
        std::remove(tracePath.c_str());
    }

    std::vector<std::string> recordedCalls() const {
        xcheck::Process dump({"apitrace", "dump", "--call-nos=no", "--color=never", tracePath},
                             xcheck::environmentWith("", ""));
        EXPECT_EQ(dump.waitForExit(std::chrono::seconds(60)), 0) << dump.standardError();
        std::vector<std::string> calls;
        std::istringstream lines(dump.standardOutput());
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.rfind("//", 0) != 0) {
                calls.push_back(line);
            }
        }
        return calls;
    }

    std::string tracePath = std::filesystem::temp_directory_path() /
                            ("hello-glut-" + std::to_string(getpid()) + ".trace");
};

TEST_F(Traced, MakesExactlyTheCallsOfItsSetUpAndFrameCycle) {
    Start how;
    how.clock = ProgramClock::Real; // as it runs: the ship moves on between the frames traced
    start(how);
    firstLitFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    xcheck::pressKeys(x(), window, {"q"});
    ASSERT_EQ(program->waitForExit(std::chrono::seconds(10)), 0);
    const auto calls = recordedCalls();

    // Set-up: RGBA, double-buffered, with depth, and the toolkit's default context.
    size_t next = 0;
    std::vector<std::string> setUp;
    for (; next < calls.size() && calls[next].rfind("glMatrixMode", 0) != 0; ++next) {
        if (!madeByTheToolkit(calls[next])) {
            setUp.push_back(calls[next].substr(0, calls[next].find('(')));
        }
    }
    EXPECT_EQ(setUp, (std::vector<std::string>{"glXChooseFBConfig", "glXGetVisualFromFBConfig",
                                               "glXCreateNewContext"}));
    ASSERT_FALSE(calls.empty());
    EXPECT_NE(calls.front().find("GLX_DOUBLEBUFFER, True, GLX_DEPTH_SIZE, 1"), std::string::npos)
        << calls.front();

    // Frames: the cycle and nothing else, the ship never going down.
    int frames = 0;
    double previousY = 0;
    while (next < calls.size()) {
        std::vector<std::string> frame;
        for (; next < calls.size() && calls[next].rfind("glXSwapBuffers", 0) != 0; ++next) {
            if (!madeByTheToolkit(calls[next])) {
                frame.push_back(calls[next]);
            }
        }
        if (next++ == calls.size()) { // no swap: the end, after "q"
            EXPECT_EQ(frame, (std::vector<std::string>{})) << "calls after the last frame";
            break;
        }
        const auto y = frame.size() == kFrame.size() ? heightTranslatedTo(frame[7]) : std::nullopt;
        ASSERT_TRUE(y) << "frame " << frames << " differs: " << testing::PrintToString(frame);
        auto expected = kFrame;
        expected[7] = "glTranslatef(x = 0, y = " + *y + ", z = 0)";
        ASSERT_EQ(frame, expected) << "frame " << frames;
        const double height = std::stod(*y);
        EXPECT_GE(height, previousY) << "frame " << frames;
        previousY = height;
        ++frames;
    }
    std::cout << frames << " frames traced, the last with the ship at y = " << previousY << "\n";
    EXPECT_GT(frames, 10);
    EXPECT_GT(previousY, 5) << "half a second and more after the first frame";
}

} // namespace
