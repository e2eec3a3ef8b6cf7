// libFuzzer target: arbitrary bytes into the PNG decoder, with limits small enough that no
// mutated header can make it allocate more than a few tens of MiB. Whatever the input, the
// decoder must return (no crash, leak, overflow or undefined behaviour under the sanitizers)
// and its result must be consistent: pixels exactly when it reports success.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "png/png_decoder.h"

namespace {

constexpr orv::png::Limits kLimits{.max_width = 2048, .max_height = 2048, .max_bytes = std::size_t{16} << 20};

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = orv::png::decode(std::span<const std::uint8_t>(data, size), kLimits);
    if (result) {
        const auto& image = result.image;
        check(result.message.empty());
        check(image.width >= 1 && image.width <= kLimits.max_width);
        check(image.height >= 1 && image.height <= kLimits.max_height);
        check(image.rgba.size() == std::size_t{image.width} * image.height * 4);
    } else {
        check(result.image.rgba.empty() && result.image.width == 0 && result.image.height == 0);
        check(!result.message.empty());
        check(std::strcmp(orv::png::error_name(result.error), "Unknown") != 0);
    }
    return 0;
}
