// SPDX-License-Identifier: MIT
#pragma once

#include <GL/glut.h>

// The program's one window, in a function so that the benchmark's bare loop opens it too.
inline void openWindow(const char* title) {
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(400, 400);
    glutInitWindowPosition(100, 100);
    glutCreateWindow(title);
}
