/*
 * Checks the axis arithmetic of the report figures with tables of ranges and the steps, ends and
 * labels expected for them. The first test covers the choice of a step alone; the next three run
 * whole axes through NiceTicks, including flat and reversed ranges and the tick at zero. The last
 * covers the margin put around data. The three tables hold one case per row and print the row's
 * inputs on a failure.
 */
#include "report/nice_ticks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vortanx {
namespace {

// Steps that are already nice, such as 2.5, 1e-9 and 1e9, must come back unchanged, so rounding in
// the power of ten may not push them to the next step. Just above one, the next is due: 1.01 gives
// 2 and 5.01 gives 10.
TEST(NiceStep, PicksOneTwoTwoAndAHalfOrFiveTimesAPowerOfTen) {
  const struct {
    double raw, step;
  } cases[] = {{1, 1},     {1.01, 2},      {2, 2},       {2.1, 2.5},   {2.5, 2.5},
               {2.6, 5},   {5, 5},         {5.01, 10},   {9.99, 10},   {0.03, 0.05},
               {0.3, 0.5}, {3e-10, 5e-10}, {1.7e8, 2e8}, {1e-9, 1e-9}, {1e9, 1e9}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NiceStep(c.raw), c.step) << "raw " << c.raw;
}

// For 0 to 12 with 5 steps the raw step is 2.4, which becomes 2.5 and ends the axis at 12.5. For
// -6.1 to 7.1 it is 2.64, where 5 would stretch the axis to -10..10, so the smaller 2.5 is
// expected.
TEST(NiceTicks, RoundNumbersCoverTheRange) {
  const struct {
    double lo, hi;
    int target;
    double axisLo, axisHi, step;
    const char* firstLabel;
    const char* secondLabel;
  } cases[] = {
      {0, 10, 5, 0, 10, 2, "0", "2"},
      {0, 9.3, 5, 0, 10, 2, "0", "2"},
      {0, 12, 5, 0, 12.5, 2.5, "0", "2.5"},
      {-3, 7, 5, -4, 8, 2, "-4", "-2"},
      {-7.2, -1.1, 5, -8, 0, 2, "-8", "-6"},
      {0.0012, 0.0047, 5, 0.001, 0.005, 0.001, "0.001", "0.002"},
      {0, 1e-9, 5, 0, 1e-9, 2e-10, "0", "2e-10"},
      {0, 1e9, 5, 0, 1e9, 2e8, "0", "2e8"},
      {1.03e9, 1.31e9, 4, 1e9, 1.4e9, 1e8, "1e9", "1.1e9"},
      {0, 250, 5, 0, 250, 50, "0", "50"},
      {-6.1, 7.1, 5, -7.5, 7.5, 2.5, "-7.5", "-5.0"},  // not -10..10 in steps of 5
      {0, 3500, 5, 0, 4000, 1000, "0", "1000"},
      {-1e-6, 1e-6, 4, -1e-6, 1e-6, 5e-7, "-1e-6", "-5e-7"},
      {0, 0.25, 5, 0, 0.25, 0.05, "0", "0.05"},
  };
  for (const auto& c : cases) {
    const AxisTicks t = NiceTicks(c.lo, c.hi, c.target);
    SCOPED_TRACE(testing::Message() << c.lo << " to " << c.hi);
    // The tolerance scales with the step, because a fixed one would accept anything on the axis
    // that is 1e-9 wide.
    EXPECT_NEAR(t.lo, c.axisLo, c.step * 1e-9);
    EXPECT_NEAR(t.hi, c.axisHi, c.step * 1e-9);
    EXPECT_DOUBLE_EQ(t.step, c.step);
    ASSERT_GE(t.values.size(), 2u);
    // Rounding absorbs the floating-point error of the division: 12.5 / 2.5 is 5 steps, hence 6
    // ticks.
    EXPECT_EQ(t.values.size(), static_cast<std::size_t>(std::lround((t.hi - t.lo) / t.step)) + 1);
    EXPECT_EQ(t.Label(t.values[0]), c.firstLabel);
    EXPECT_EQ(t.Label(t.values[1]), c.secondLabel);
  }
}

TEST(NiceTicks, ZeroWidthAndReversedRangesStillGiveAnAxis) {
  const AxisTicks zero = NiceTicks(0, 0);
  EXPECT_EQ(zero.lo, 0);
  EXPECT_EQ(zero.hi, 1);
  const AxisTicks flat = NiceTicks(50, 50);
  EXPECT_LT(flat.lo, 50);
  EXPECT_GT(flat.hi, 50);
  EXPECT_GE(flat.values.size(), 3u);
  const AxisTicks negative = NiceTicks(-2e-9, -2e-9);
  EXPECT_LT(negative.lo, -2e-9);
  EXPECT_GT(negative.hi, -2e-9);
  const AxisTicks reversed = NiceTicks(10, 0);
  EXPECT_EQ(reversed.lo, 0);
  EXPECT_EQ(reversed.hi, 10);
}

// The axis runs from -0.4 in steps of 0.2, so its third tick may come out as a tiny remainder or
// as -0.0. Since -0.0 == 0 holds, the sign bit needs a check of its own.
TEST(NiceTicks, TicksNearZeroAreExactlyZeroAndLabelledWithoutSign) {
  const AxisTicks t = NiceTicks(-0.3, 0.7, 5);
  int zeros = 0;
  for (double v : t.values) {
    if (v == 0) {
      ++zeros;
      EXPECT_FALSE(std::signbit(v));
      EXPECT_EQ(t.Label(v), "0");
    }
  }
  EXPECT_EQ(zeros, 1);
}

// With the default margin, 10 to 20 gains 0.5 on both sides, while 0 to 100 grows at the top
// alone.
TEST(RangeWithMargin, KeepsZeroAsTheEdgeOfOneSignedData) {
  const struct {
    double min, max, lo, hi;
  } cases[] = {
      {0, 100, 0, 105}, {10, 20, 9.5, 20.5}, {-100, 0, -105, 0},   {-10, 10, -11, 11},
      {0, 0, 0, 1},     {5, 5, 4.5, 5.5},    {-5, -5, -5.5, -4.5},
  };
  for (const auto& c : cases) {
    const DataRange r = RangeWithMargin(c.min, c.max);
    EXPECT_DOUBLE_EQ(r.lo, c.lo) << c.min << " " << c.max;
    EXPECT_DOUBLE_EQ(r.hi, c.hi) << c.min << " " << c.max;
  }
}

}  // namespace
}  // namespace vortanx
