// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "xdisplay.h"

namespace xcheck {

// A capture of the window, with the time its frame shows and the time it was taken, in seconds
// after the program was started. The two differ where the program's own clock is read.
struct Shot {
    Image image;
    double shows = 0;
    double taken = 0;
};
// Takes a shot; none when it cannot tell which frame it saw.
using Camera = std::function<std::optional<Shot>()>;

struct Sighting {
    double t;     // the time the frame shows
    double taken; // when it was captured
    LitRegion arrow;
};

// The arrow's centre row against time, fitted by least squares over sightings.
struct Line {
    double intercept = 0, slope = 0;
    double at(double t) const { return intercept + (slope * t); }
};
Line fitLine(const std::vector<Sighting>& sightings);

struct Flight {
    std::vector<Sighting> sightings;
    double pixelsPerSecond = 0; // upwards, from a least-squares fit over every sighting
    double centreAt = 0;        // when the fit puts the arrow at the window's centre
};

// Shoots the window over and over, from the first frame after the first lit one until the arrow
// nears its top edge (or leaves), and fits the arrow's height against time: pixel rounding and
// frame latency even out over the run.
Flight watchFlight(const Camera& camera);

// The next `count` shots that show the whole arrow, 20 ms or more apart.
std::vector<Sighting> watchFrames(const Camera& camera, int count);

} // namespace xcheck
