// The large picture both PNG benchmarks decode, made at start since the project ships none.
#pragma once

#include <cstdint>
#include <vector>

namespace orv::bench {

// A photo-like RGBA picture of the given size, encoded as a PNG by libpng at its default
// settings; empty if libpng fails.
std::vector<std::uint8_t> make_photo(std::uint32_t width, std::uint32_t height);

}  // namespace orv::bench
