// SPDX-License-Identifier: MIT
#pragma once
// What the baselines share: the program's window and its GLUT loop, with a frame of their own.
#include <GL/glut.h>

#include "window.h"

inline int runBaseline(int argc, char** argv, const char* title, void (*display)()) {
    glutInit(&argc, argv);
    openWindow(title);
    glutDisplayFunc(display);
    glutIdleFunc([] { glutPostRedisplay(); });
    glutMainLoop();
    return 0;
}
