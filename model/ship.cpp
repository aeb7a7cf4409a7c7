// SPDX-License-Identifier: MIT
#include "ship.h"

#include <GL/gl.h>

Body::Body() {
    position.x() = 0;
    position.y() = 0;
    position.z() = 0;
    heading = 0;
    velocity.x() = 0;
    velocity.y() = 10;
    velocity.z() = 0;
}

void Body::update(int elapsedMs) {
    const auto seconds = static_cast<float>(elapsedMs / 1000.0);
    position += velocity * seconds;
}

void Ship::draw() {
    glPushMatrix();
    glTranslatef(position.x(), position.y(), position.z());
    glRotatef(heading, 0, 0, 1);
    glBegin(GL_LINES);
    glVertex2f(0, -1); // spine, tail to nose
    glVertex2f(0, 1);
    glVertex2f(-0.5f, 0); // left edge of the head
    glVertex2f(0, 1);
    glVertex2f(0, 1); // right edge of the head
    glVertex2f(0.5f, 0);
    glEnd();
    glPopMatrix();
}
