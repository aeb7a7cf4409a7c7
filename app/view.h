// SPDX-License-Identifier: MIT
#pragma once

#include <GL/gl.h>

// The view, centred on the origin, with the model-view matrix reset: where every frame starts
// drawing.
inline void setUpView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-30, 30, -30, 30, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
