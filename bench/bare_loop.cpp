// SPDX-License-Identifier: MIT
// The first baseline: the same window as hello-glut doing the least a frame can, clear and swap.
#include <GL/glut.h>

#include "window.h"

namespace {

void display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

} // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    openWindow("bare loop");
    glutDisplayFunc(display);
    glutIdleFunc([] { glutPostRedisplay(); });
    glutMainLoop();
    return 0;
}
