// Every OpenGL and GLX call the program makes, recorded by apitrace while it runs on a virtual
// display: the set-up asks for exactly its window, and each frame is exactly the frame cycle.
#include "hello_glut.h" // gtest before Xlib, whose None macro it would trip over

#include <regex>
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
    static const std::regex toolkit(R"(^(glXMakeContextCurrent|glXMakeCurrent|glViewport|)"
                                    R"(glXDestroyContext|glScissor)\(.*|.*// fake$)");
    return std::regex_match(call, toolkit);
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

    std::string tracePath = "/tmp/hello-glut-" + std::to_string(getpid()) + ".trace";
};

TEST_F(Traced, MakesExactlyTheCallsOfItsSetUpAndFrameCycle) {
    start();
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
    const std::regex translate(R"(glTranslatef\(x = 0, y = ([-0-9.e+]+), z = 0\))");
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
        std::smatch y;
        ASSERT_TRUE(frame.size() == kFrame.size() && std::regex_match(frame[7], y, translate))
            << "frame " << frames << " differs: " << testing::PrintToString(frame);
        auto expected = kFrame;
        expected[7] = "glTranslatef(x = 0, y = " + y[1].str() + ", z = 0)";
        ASSERT_EQ(frame, expected) << "frame " << frames;
        const double height = std::stod(y[1].str());
        EXPECT_GE(height, previousY) << "frame " << frames;
        previousY = height;
        ++frames;
    }
    std::cout << frames << " frames traced, the last with the ship at y = " << previousY << "\n";
    EXPECT_GT(frames, 10);
    EXPECT_GT(previousY, 5) << "half a second and more after the first frame";
}

} // namespace
