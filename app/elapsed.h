// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// Milliseconds from one reading of the toolkit's clock to the next. Taken modulo 2^32, so the
// step stays small and defined when the signed counter wraps after about 24.8 days.
inline int elapsedMilliseconds(int previous, int current) {
    const auto step = static_cast<std::uint32_t>(current) - static_cast<std::uint32_t>(previous);
    return static_cast<int>(step);
}
