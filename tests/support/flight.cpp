// SPDX-License-Identifier: MIT
#include "flight.h"

#include <gsl/gsl_fit.h>

namespace xcheck {

Flight watchFlight(const Camera& camera) {
    Flight flight;
    int firstTop = -1; // where the first lit frame showed it
    int height = 0;
    // Ends when the arrow leaves, or when the frames stop for all of kPatience.
    for (auto deadline = Clock::now() + kPatience; Clock::now() < deadline;) {
        const auto shot = camera();
        if (!shot) {
            continue;
        }
        const auto arrow = litRegion(shot->image);
        height = shot->image.height;
        if (flight.sightings.empty() &&
            (arrow.count == 0 || firstTop < 0 || arrow.top == firstTop)) {
            // Not drawn yet, or not drawn again: the first frame may stay a while before frames
            // flow (under emulation, while the drawing code is being translated), and that is
            // part of the program's start, not of its flight.
            if (arrow.count > 0 && firstTop < 0) {
                firstTop = arrow.top;
            }
            continue;
        }
        if (arrow.count == 0 || arrow.top < 10) {
            break; // no longer the whole arrow
        }
        if (flight.sightings.empty() || arrow.top != flight.sightings.back().arrow.top) {
            deadline = Clock::now() + kPatience;
        }
        flight.sightings.push_back({shot->shows, arrow});
    }
    const auto line = fitLine(flight.sightings);
    flight.pixelsPerSecond = -line.slope;
    flight.centreAt = (height / 2.0 - line.intercept) / line.slope;
    return flight;
}

Line fitLine(const std::vector<Sighting>& sightings) {
    std::vector<double> t, y;
    for (const auto& s : sightings) {
        t.push_back(s.t);
        y.push_back(s.arrow.centreY());
    }
    Line line;
    double covariance00 = 0, covariance01 = 0, covariance11 = 0, squares = 0;
    gsl_fit_linear(t.data(), 1, y.data(), 1, t.size(), &line.intercept, &line.slope, &covariance00,
                   &covariance01, &covariance11, &squares);
    return line;
}

} // namespace xcheck
