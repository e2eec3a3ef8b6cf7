// Scaling an integer by a ratio the way the window system's MulDiv does: the product is
// formed in 64 bits, then divided with halves rounded away from zero. Forms laid out at
// one screen density are scaled to another with it.
#pragma once

#include <cstdint>

namespace orv {

// value * numerator / denominator, rounded to the nearest integer, halves away from zero;
// -1 when the denominator is 0 or the result does not fit an int, as MulDiv answers.
constexpr int mul_div(int value, int numerator, int denominator) {
    if (denominator == 0) return -1;
    std::int64_t product = std::int64_t{value} * numerator, divisor = denominator;
    if (divisor < 0) product = -product, divisor = -divisor;
    const std::int64_t half = divisor / 2;
    const std::int64_t quotient = (product >= 0 ? product + half : product - half) / divisor;
    if (quotient > INT32_MAX || quotient < INT32_MIN) return -1;
    return int(quotient);
}

}  // namespace orv
