// SPDX-License-Identifier: MIT
#pragma once

#include "vector3.h"

// Where a thing is, how fast it goes, and which way it points.
struct Body {
    Body();

    // Moves by velocity times the elapsed time; a negative time moves it back.
    void update(int elapsedMs);

    Vector3 position; // view units
    Vector3 velocity; // view units per second
    float heading;    // degrees, counter-clockwise about +z
};

// The arrow that rises through the view.
struct Ship : Body {
    // Draws into the current model-view transform and leaves it as it was.
    void draw();
};
