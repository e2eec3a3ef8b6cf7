// Scaling by a ratio as MulDiv rounds: nearest, halves away from zero, on either sign.
#include <gtest/gtest.h>

#include <climits>

#include "mul_div.h"

namespace {

// 341 * 120 / 96 is 426.25 and gives 426; 29 * 144 / 96 is 43.5 and gives 44; -21 * 144 / 96 is
// -31.5 and gives -32. INT_MAX * 2 / 2 needs a product wider than an int.
TEST(MulDiv, RoundsToNearestWithHalvesAwayFromZero) {
    const struct {
        int value, numerator, denominator, want;
    } cases[] = {
        {341, 120, 96, 426},  {341, 144, 96, 512},  {65, 144, 96, 98},  {29, 144, 96, 44},
        {-21, 120, 96, -26},  {-21, 144, 96, -32},  {-21, 192, 96, -42}, {-11, 144, 96, -17},
        {512, 96, 144, 341},  {-32, 96, 144, -21},  {5, 1, 2, 3},        {-5, 1, 2, -3},
        {5, -1, 2, -3},       {5, 1, -2, -3},       {-5, -1, -2, -3},    {4, 1, 3, 1},
        {5, 1, 3, 2},         {0, 144, 96, 0},      {INT_MAX, 2, 2, INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orv::mul_div(c.value, c.numerator, c.denominator), c.want)
            << c.value << " * " << c.numerator << " / " << c.denominator;
}

// The quotient has to fit an int, whatever the product was: INT_MIN * 2 / 1 is -4294967296 and
// does not.
TEST(MulDiv, ADivisionByZeroOrAnOverflowGivesMinusOne) {
    EXPECT_EQ(orv::mul_div(7, 3, 0), -1);
    EXPECT_EQ(orv::mul_div(INT_MAX, 2, 1), -1);
    EXPECT_EQ(orv::mul_div(INT_MIN, 2, 1), -1);
}

}  // namespace
