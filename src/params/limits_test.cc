/*
 * Checks the limit table, the alert texts and the step count at their edges. Several cases pass
 * typed text through ValueFromTyped first, as a limit applies to the stored single in base units
 * and not to the number typed. In those calls the field given to WithinLimits is one more than the
 * value number given to ValueFromTyped.
 */
#include "params/limits.h"

#include <gtest/gtest.h>

#include "params/entry_units.h"

namespace vortanx {
namespace {

TEST(LimitsTest, EqualToALimitIsInsideJustBeyondIsOutside) {
  struct Case {
    int field;
    float value;
    bool inside;
  };
  // The values just outside must differ from the limit as singles. Near 10000 singles are about
  // .00098 apart, so 10000.001f is the next one up.
  const Case cases[] = {
      {2, 50000.0f, true}, {2, 100.0f, true},    {2, 50001.0f, false}, {2, 99.9f, false},
      {18, 0.0f, true},    {18, -1E-30f, false}, {4, 0.05f, true},     {4, 0.0500001f, false},
      {23, 1E-34f, true},  {23, 1E-35f, false},  {23, 1E-10f, true},   {23, 1.0000001E-10f, false},
      {9, 1.6E-08f, true}, {9, 1.5E-08f, false}, {22, 10000.0f, true}, {22, 10000.001f, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WithinLimits(c.field, c.value), c.inside)
        << "field " << c.field << " value " << c.value;
}

TEST(LimitsTest, ComparisonIsInSinglePrecision) {
  // Typed .0500000005 is above .05 as a decimal but rounds to the same single as the limit.
  const EntryUnits si = EntryUnitsFor(UnitSystem::kSI);
  // Near .05 singles lie about 3.7E-09 apart, so an excess of 5E-10 vanishes in rounding, while
  // the 1E-07 below survives.
  EXPECT_TRUE(WithinLimits(4, *ValueFromTyped(si, 3, ".0500000005")));
  EXPECT_FALSE(WithinLimits(4, *ValueFromTyped(si, 3, ".0500001")));
}

TEST(LimitsTest, TypedValueIsConvertedBeforeTheCheck) {
  // 20 inches is 0.508 m: beyond the tube length's 0.4 m.
  const EntryUnits english = EntryUnitsFor(UnitSystem::kEnglish);
  EXPECT_FALSE(WithinLimits(12, *ValueFromTyped(english, 11, "20")));
  // 15 inches is about .381 m, inside the limit, although 15 itself is far above .4.
  EXPECT_TRUE(WithinLimits(12, *ValueFromTyped(english, 11, "15")));
  // 1E+08 kg/m^2 is about 9.8E+08 N/m^2 (inside); 1.1E+08 kg/m^2 is beyond 1E+09 N/m^2.
  const EntryUnits mks = EntryUnitsFor(UnitSystem::kMKS);
  EXPECT_TRUE(WithinLimits(17, *ValueFromTyped(mks, 16, "1E+08")));
  EXPECT_FALSE(WithinLimits(17, *ValueFromTyped(mks, 16, "1.1E+08")));
}

TEST(LimitsTest, AlertTexts) {
  EXPECT_EQ(LimitsDisplayMessage(22),
            "Length of Time Span|Upper Limit:  10000 usec|Lower Limit:  20 usec");
  EXPECT_EQ(OutsideLimitsMessage(7),
            "Parameter value outside limits:|Coil OD|Upper Limit:  .4 m|Lower Limit:  .02 m");
  // 1 and 24 are the nearest field numbers on either side of the table.
  EXPECT_THROW(LimitsOfField(1), std::out_of_range);
  EXPECT_THROW(LimitsOfField(24), std::out_of_range);
}

TEST(LimitsTest, DataPoints) {
  struct Case {
    double span, step;
    std::optional<int> points;
    bool accepted;
  };
  // Points and acceptance are listed separately because a count can be formed and still be
  // refused, as with 2000 and 32767. 2000 / 1.998 is about 1001.001, one step over the cap.
  const Case cases[] = {
      {2000, 2, 1000, true},
      {2000, 1.998, 1001, false},
      {10000, 5, 2000, false},
      {1001, 2, 500, true},  // 500.5 goes to the even neighbour
      {100, 0, std::nullopt, false},
      {0, 0, std::nullopt, false},
      {10000, 0.1, std::nullopt, false},  // 100000 steps do not fit a 16-bit count
      {32767, 1, 32767, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntryDataPoints(c.span, c.step), c.points) << c.span << " / " << c.step;
    EXPECT_EQ(DataPointsAccepted(c.span, c.step), c.accepted) << c.span << " / " << c.step;
  }
}

}  // namespace
}  // namespace vortanx
