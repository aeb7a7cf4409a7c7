// SPDX-License-Identifier: MIT
#pragma once
// What the baselines share: the program's window and its GLUT loop, with a frame of their own.
#include <GL/glut.h>

inline int runBaseline(int argc, char** argv, const char* title, void (*display)()) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(400, 400);
    glutInitWindowPosition(100, 100);
    glutCreateWindow(title);
    glutDisplayFunc(display);
    glutIdleFunc([] { glutPostRedisplay(); });
    glutMainLoop();
    return 0;
}
