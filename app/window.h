// SPDX-License-Identifier: MIT
#pragma once

#include <GL/glut.h>

// The program's one window: RGBA, double-buffered, with a depth buffer, 400x400 at (100, 100).
inline void openWindow(const char* title) {
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(400, 400);
    glutInitWindowPosition(100, 100);
    glutCreateWindow(title);
}
