// SPDX-License-Identifier: MIT
#include "flight.h"

#include <thread>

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
        flight.sightings.push_back({shot->shows, shot->taken, arrow});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto line = fitLine(flight.sightings);
    flight.pixelsPerSecond = -line.slope;
    flight.centreAt = (height / 2.0 - line.intercept) / line.slope;
    return flight;
}

Line fitLine(const std::vector<Sighting>& sightings) {
    double n = 0, st = 0, sy = 0, stt = 0, sty = 0;
    for (const auto& s : sightings) {
        const double y = s.arrow.centreY();
        n += 1, st += s.t, sy += y, stt += s.t * s.t, sty += s.t * y;
    }
    const double slope = (n * sty - st * sy) / (n * stt - st * st);
    return {(sy - slope * st) / n, slope};
}

std::vector<Sighting> watchFrames(const Camera& camera, int count) {
    std::vector<Sighting> sightings;
    for (auto deadline = Clock::now() + kPatience;
         static_cast<int>(sightings.size()) < count && Clock::now() < deadline;) {
        const auto shot = camera();
        if (!shot) {
            continue;
        }
        const auto arrow = litRegion(shot->image);
        if (arrow.count > 0 && arrow.top > 0) {
            sightings.push_back({shot->shows, shot->taken, arrow});
            deadline = Clock::now() + kPatience;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return sightings;
}

} // namespace xcheck
