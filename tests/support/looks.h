// SPDX-License-Identifier: MIT
#pragma once
// What the program's window should show, as the tests judge a capture of it.
#include <gtest/gtest.h> // before Xlib, whose None macro it would trip over

#include <cmath>
#include <cstdint>
#include <map>

#include "expected.h"
#include "flight.h"
#include "xdisplay.h"

namespace xcheck {

// Whether `arrow` is the ship's: upright (its spine in one column), of its size and centred across
// the window. A line's pixels at a fraction of a pixel vary by one or two.
inline testing::AssertionResult isTheArrow(const LitRegion& arrow) {
    const double spine = expected::kArrowLengthPx;
    if (arrow.count > 0 && std::abs(arrow.width() - expected::kArrowWidthPx) <= 1.5 &&
        std::abs(arrow.height() - spine) <= 2 && arrow.tallestColumn >= spine - 1.5 &&
        std::abs(arrow.centreX() - expected::kCentreX) <= 1) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "not the upright arrow: " << arrow.count << " lit pixels, " << arrow.width() << "x"
           << arrow.height() << " px centred at x = " << arrow.centreX() << ", its tallest column "
           << arrow.tallestColumn << " px; the arrow is about " << expected::kArrowWidthPx << "x"
           << spine << " px at x = " << expected::kCentreX;
}

// Whether a flight is the ship's: ten sightings or more, each of the arrow, rising at its speed
// within 10%, well beyond what pixel rounding and the frames' timing can take from it.
inline testing::AssertionResult isItsFlight(const Flight& flight) {
    if (flight.sightings.size() < 10) {
        return testing::AssertionFailure()
               << "only " << flight.sightings.size() << " captures while the ship crossed";
    }
    for (const auto& sighting : flight.sightings) {
        if (auto arrow = isTheArrow(sighting.arrow); !arrow) {
            return arrow << " at " << sighting.t << " s";
        }
    }
    if (std::abs(flight.pixelsPerSecond - expected::kPixelsPerSecond) >
        0.1 * expected::kPixelsPerSecond) {
        return testing::AssertionFailure()
               << "rising at " << flight.pixelsPerSecond << " px/s, not "
               << expected::kPixelsPerSecond << " ±10%";
    }
    return testing::AssertionSuccess();
}

// Whether the image shows the arrow in white lines on black, and nothing of another colour.
inline testing::AssertionResult isWhiteOnBlack(const Image& image) {
    int white = 0;
    std::map<std::uint32_t, int> others; // 0xRRGGBB: how many pixels of each
    for (const auto pixel : image.pixels) {
        if (pixel == 0xffffff) {
            ++white;
        } else if (pixel != 0) {
            ++others[pixel];
        }
    }
    if (white >= std::floor(expected::kArrowLengthPx) && others.empty()) {
        return testing::AssertionSuccess();
    }
    auto failure = testing::AssertionFailure()
                   << white << " white pixels, where the spine alone is "
                   << std::floor(expected::kArrowLengthPx);
    for (const auto& [colour, count] : others) {
        failure << "; " << count << " pixels of (" << (colour >> 16) << ","
                << ((colour >> 8) & 0xff) << "," << (colour & 0xff) << ")";
    }
    return failure;
}

} // namespace xcheck
