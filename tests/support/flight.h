// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "xdisplay.h"

namespace xcheck {

struct Sighting {
    double t; // seconds after the program was started
    LitRegion arrow;
};

struct Flight {
    std::vector<Sighting> sightings;
    double pixelsPerSecond = 0; // upwards, from a least-squares fit over every sighting
    double centreAt = 0;        // when the fit puts the arrow at the window's centre
};

// Captures the window over and over, from the first frame after the first lit one until the
// arrow nears its top edge (or leaves), and fits the arrow's height against time: pixel rounding
// and frame latency even out over the run.
Flight watchFlight(Display* display, Window window, Clock::time_point startedAt);

} // namespace xcheck
