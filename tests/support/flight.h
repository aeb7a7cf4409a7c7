// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "xdisplay.h"

namespace xcheck {

// A capture of the window, with the time its frame shows, in seconds after the program started.
struct Shot {
    Image image;
    double shows = 0;
};
// Takes a shot; none when there is no new frame to take.
using Camera = std::function<std::optional<Shot>()>;

struct Sighting {
    double t; // the time the frame shows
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

} // namespace xcheck
