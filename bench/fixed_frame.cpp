// SPDX-License-Identifier: MIT
// The second baseline: hello-glut's frame with the ship held at the centre, and no clock or
// motion. Against it the program's own cost shows apart from the driver's line drawing.
#include "baseline.h"
#include "ship.h"
#include "view.h"

namespace {

Ship ship;

void display() {
    setUpView();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ship.draw();
    glutSwapBuffers();
}

} // namespace

int main(int argc, char** argv) { return runBaseline(argc, argv, "fixed frame", display); }
