// Medians over interleaved rounds, shared by the window-system benchmarks (under Wine and
// on X11), which take one sample of each measure per program and round.
#pragma once

#include <algorithm>
#include <vector>

namespace orv::bench {

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median of one measure over a program's samples.
template <class Sample> double median_of(const std::vector<Sample>& samples, double Sample::*field) {
    std::vector<double> v;
    for (const Sample& s : samples) v.push_back(s.*field);
    return median(v);
}

}  // namespace orv::bench
