// SPDX-License-Identifier: MIT
// The ship drawn as the program draws it, by the same model and view, but through GLX and Xlib
// alone, without GLUT: a window like the one the tests expect of the program, redrawn until the
// program is killed. What it shows wrongly is the GL's doing, not the toolkit's.
//   glx_arrow [colours]   colours: white, red, blue and green quarters, clockwise from the top
//                         left, in place of the ship
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

#include "expected.h"
#include "ship.h"
#include "view.h"

namespace {

constexpr int kWidth = expected::kWindowWidth, kHeight = expected::kWindowHeight;

// Clockwise from the top left, as the test reads them; GL's rows count from the bottom.
void drawColourQuarters() {
    const struct {
        int x, y;
        float red, green, blue;
    } quarters[] = {{0, kHeight / 2, 1, 1, 1},
                    {kWidth / 2, kHeight / 2, 1, 0, 0},
                    {kWidth / 2, 0, 0, 0, 1},
                    {0, 0, 0, 1, 0}};
    glEnable(GL_SCISSOR_TEST);
    for (const auto& quarter : quarters) {
        glScissor(quarter.x, quarter.y, kWidth / 2, kHeight / 2);
        glClearColor(quarter.red, quarter.green, quarter.blue, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

} // namespace

int main(int argc, char** argv) {
    const bool colours = argc > 1 && std::strcmp(argv[1], "colours") == 0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("glx_arrow: cannot open the display\n", stderr);
        return 1;
    }
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (visual == nullptr) {
        std::fputs("glx_arrow: no double-buffered RGBA visual\n", stderr);
        return 1;
    }
    const Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes set{};
    set.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    const Window window =
        XCreateWindow(display, root, expected::kWindowX, expected::kWindowY, kWidth, kHeight, 0,
                      visual->depth, InputOutput, visual->visual, CWColormap, &set);
    XStoreName(display, window, expected::kTitle);
    XMapWindow(display, window);
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    glXMakeCurrent(display, window, context);
    glViewport(0, 0, kWidth, kHeight);
    Ship ship;
    for (;;) {
        if (colours) {
            drawColourQuarters();
        } else {
            glClear(GL_COLOR_BUFFER_BIT);
            setUpView();
            ship.draw();
        }
        glXSwapBuffers(display, window);
    }
}
