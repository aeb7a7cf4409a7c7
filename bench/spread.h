// SPDX-License-Identifier: MIT
#pragma once
// The median of a benchmark's rounds, with the least and the most.
#include <algorithm>
#include <vector>

struct Spread {
    double median, min, max;
};

inline Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    const double median = n % 2 != 0 ? values[n / 2] : (values[(n / 2) - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}
