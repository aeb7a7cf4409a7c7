// SPDX-License-Identifier: MIT
#include "flight.h"

#include <thread>

namespace xcheck {

Flight watchFlight(Display* display, Window window, Clock::time_point startedAt) {
    Flight flight;
    int firstTop = -1; // where the first lit frame showed it
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        const auto image = capture(display, window);
        const auto arrow = litRegion(image);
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
        flight.sightings.push_back(
            {std::chrono::duration<double>(image.takenAt - startedAt).count(), arrow});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    double n = 0, st = 0, sy = 0, stt = 0, sty = 0;
    for (const auto& s : flight.sightings) {
        const double y = s.arrow.centreY();
        n += 1, st += s.t, sy += y, stt += s.t * s.t, sty += s.t * y;
    }
    const double slope = (n * sty - st * sy) / (n * stt - st * st);
    flight.pixelsPerSecond = -slope;
    flight.centreAt = (geometryOf(display, window).height / 2.0 - (sy - slope * st) / n) / slope;
    return flight;
}

} // namespace xcheck
