// Shared by the benchmark files: registration hooks and the comparisons the summary prints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::bench {

// How a pair of benchmarks is read in the summary.
enum class Kind {
    VersusPeer,   // peer time / our time: above 1 means ours is faster
    VersusFloor,  // our time / floor time: how many times the memory floor ours costs
};

struct Comparison {
    std::string ours, other;  // full benchmark names
    Kind kind;
    double budget = 0;        // VersusPeer: ratio must be >= budget; VersusFloor: <= budget; 0: none
    bool strict = false;      // VersusPeer only: ratio must be above the budget, not equal to it
};

void compare(Comparison c);

void register_png_benchmarks();
void register_raster_benchmarks();

std::vector<std::uint8_t> read_file(const std::string& path);

}  // namespace orv::bench
