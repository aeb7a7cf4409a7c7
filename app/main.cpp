// SPDX-License-Identifier: MIT
#include <GL/glut.h>

#include <cstdlib>

#include "broken_pipe.h"
#include "elapsed.h"
#include "ship.h"
#include "view.h"
#include "window.h"

namespace {

Ship ship;
int currentTime = 0;  // ms since glutInit, read at the start of this frame
int previousTime = 0; // the first frame moves the ship by all the time since glutInit

void display() {
    currentTime = glutGet(GLUT_ELAPSED_TIME);
    ship.update(elapsedMilliseconds(previousTime, currentTime));
    previousTime = currentTime;

    setUpView();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ship.draw();
    glutSwapBuffers();
}

void keyboard(unsigned char key, int /*x*/, int /*y*/) {
    if (key == 'q') {
        std::exit(0);
    }
}

// No pacing of our own: a new frame whenever the toolkit has nothing else to do.
void idle() { glutPostRedisplay(); }

} // namespace

int main(int argc, char** argv) {
    ignoreBrokenPipes();
    glutInit(&argc, argv);
    openWindow("hello glut");
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutIdleFunc(idle);
    glutMainLoop();
    return 0;
}
