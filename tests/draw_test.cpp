// SPDX-License-Identifier: MIT
// Draws the ship with Mesa into a GLUT window on a virtual display and reads the pixels back.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "expected.h"
#include "ship.h"
#include "view.h"
#include "xdisplay.h"

namespace {

constexpr int kWindowSize = 600; // 10 pixels to a unit of a 60-unit view
constexpr double kPixelsPerUnitAcross = kWindowSize / expected::kViewWidth;
constexpr double kPixelsPerUnitUp = kWindowSize / expected::kViewHeight;

struct Point {
    double x, y;
};

class DrawTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        display = std::make_unique<xcheck::VirtualDisplay>();
        std::string program = "draw_test", option = "-display", name = display->name();
        std::array<char*, 4> argv{program.data(), option.data(), name.data(), nullptr};
        int argc = 3;
        glutInit(&argc, argv.data());
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowSize(kWindowSize, kWindowSize);
        glutCreateWindow("draw test");
    }

    void SetUp() override { clearView(); }

    // The same view as the program's, cleared to black, with the model-view matrix reset.
    static void clearView() {
        glViewport(0, 0, kWindowSize, kWindowSize);
        setUpView();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Lit pixels of the back buffer, as the view-unit coordinates of their centres.
    static std::vector<Point> litPoints() {
        std::vector<unsigned char> rgb(static_cast<size_t>(kWindowSize) * kWindowSize * 3);
        glFinish();
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWindowSize, kWindowSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        std::vector<Point> points;
        for (int row = 0; row < kWindowSize; ++row) {
            for (int column = 0; column < kWindowSize; ++column) {
                const auto* pixel = &rgb[static_cast<size_t>((row * kWindowSize) + column) * 3];
                if (pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0) {
                    points.push_back(
                        {((column + 0.5) / kPixelsPerUnitAcross) - (expected::kViewWidth / 2),
                         ((row + 0.5) / kPixelsPerUnitUp) - (expected::kViewHeight / 2)});
                }
            }
        }
        return points;
    }

    static std::array<GLfloat, 16> modelView() {
        std::array<GLfloat, 16> matrix{};
        glGetFloatv(GL_MODELVIEW_MATRIX, matrix.data());
        return matrix;
    }

    static std::unique_ptr<xcheck::VirtualDisplay> display;
};

std::unique_ptr<xcheck::VirtualDisplay> DrawTest::display;

// A point given in the ship's own frame (nose at (0, 1)), placed where the ship is.
Point placed(Ship& ship, Point local) {
    const double turn = ship.heading * M_PI / 180;
    return {ship.position.x() + (local.x * std::cos(turn)) - (local.y * std::sin(turn)),
            ship.position.y() + (local.x * std::sin(turn)) + (local.y * std::cos(turn))};
}

bool litNear(const std::vector<Point>& lit, Point p, double within) {
    return std::any_of(lit.begin(), lit.end(),
                       [&](Point q) { return std::hypot(q.x - p.x, q.y - p.y) <= within; });
}

TEST_F(DrawTest, DrawsAnArrowOfThreeSegmentsWithItsNoseAheadOfThePosition) {
    struct Case {
        float x, y, heading;
    } const cases[] = {{0, 0, 0}, {12.3f, -20, 0}, {-7, 5, 90}, {3, 3, 180}, {-20, -20, 45}};
    // On the lines: the spine and both edges of the head. Off them: where a closed head, fins
    // or a longer arrow would put light.
    const Point onArrow[] = {{0, -0.9}, {0, -0.5}, {0, 0.5}, {0, 0.95}, {-0.25, 0.5}, {0.25, 0.5}};
    const Point offArrow[] = {{-0.25, 0}, {0.25, 0},    {0, -1.35},
                              {0, 1.35},  {-0.4, -0.6}, {0.4, -0.6}};

    for (const auto& c : cases) {
        clearView();
        Ship ship;
        ship.position = Vector3(c.x, c.y, 0);
        ship.heading = c.heading;
        ship.draw();
        const auto lit = litPoints();
        SCOPED_TRACE(testing::Message()
                     << "at (" << c.x << ", " << c.y << ") heading " << c.heading);

        ASSERT_FALSE(lit.empty());
        for (const auto p : onArrow) {
            EXPECT_TRUE(litNear(lit, placed(ship, p), 0.15)) << "dark at " << p.x << ", " << p.y;
        }
        for (const auto p : offArrow) {
            EXPECT_FALSE(litNear(lit, placed(ship, p), 0.1)) << "lit at " << p.x << ", " << p.y;
        }
        // Nothing is lit beyond the nose, the tail or the corners of the head.
        const Point nose = placed(ship, {0, 1});
        const Point tail = placed(ship, {0, -1});
        for (const auto& q : lit) {
            ASSERT_TRUE(std::hypot(q.x - nose.x, q.y - nose.y) <= 2.15 &&
                        std::hypot(q.x - tail.x, q.y - tail.y) <= 2.15)
                << "stray pixel at " << q.x << ", " << q.y;
        }
    }
}

TEST_F(DrawTest, LeavesTheModelViewMatrixAsItWasSoASecondDrawCoversTheFirst) {
    glTranslatef(4, -3, 0);
    glRotatef(30, 0, 0, 1);
    const auto before = modelView();

    Ship ship;
    ship.position = Vector3(-5, 8, 0);
    ship.draw();
    EXPECT_EQ(modelView(), before);
    const auto once = litPoints();
    ASSERT_FALSE(once.empty());

    ship.draw();
    EXPECT_EQ(modelView(), before);
    const auto twice = litPoints();
    ASSERT_EQ(once.size(), twice.size());
    for (size_t i = 0; i < once.size(); ++i) {
        EXPECT_EQ(once[i].x, twice[i].x);
        EXPECT_EQ(once[i].y, twice[i].y);
    }
}

} // namespace
