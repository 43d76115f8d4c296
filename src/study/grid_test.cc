/*
 * Tests the path from --vary text to a checked grid, and the rounding and name lookup beneath it.
 * The ParseVary and CheckGrid tests each walk a table in which a null `error` means the input must
 * be accepted and other text must occur in the message of the StudyUsageError thrown. The grids
 * are built through ParseVary rather than by hand, so a parsing error also shows in the later
 * tests.
 */
#include "study/grid.h"

#include <gtest/gtest.h>

#include "params/default_set.h"
#include "params/value_names.h"

namespace vortanx {
namespace {

TEST(ParseVary, ValuesGiveTheirNumbersOrOneLineErrors) {
  // The large inputs reach different checks: 99999999999 fits a long long but exceeds
  // kMostAxisValues, 1e39 fits a double but not a float, and 1e400 exceeds even a double. In the
  // Thickness range the second value is 0.001 + 0.001 / 3, which is rounded to 0.001333333.
  const struct {
    const char* option;
    std::vector<float> values;  // expected values when `error` is empty
    const char* error;          // a part of the message
  } cases[] = {
      {"VBank=3000:8000:11",
       {3000, 3500, 4000, 4500, 5000, 5500, 6000, 6500, 7000, 7500, 8000},
       nullptr},
      {"vbank=1:3:3", {1, 2, 3}, nullptr},
      {"CBank=50,100,200", {50, 100, 200}, nullptr},
      {"CBank=+75", {75}, nullptr},
      {"InitFactor=1e-22:1e-18:5:log", {1e-22f, 1e-21f, 1e-20f, 1e-19f, 1e-18f}, nullptr},
      {"ODT=.05:.03:2", {0.05f, 0.03f}, nullptr},
      {"VBank=4000:9000:1", {4000}, nullptr},
      // Values are rounded as a parameter file holds them: 7 significant digits.
      {"Thickness=0.001:0.002:4", {0.001f, 0.001333333f, 0.001666667f, 0.002f}, nullptr},
      {"Voltage=1:2:3", {}, "unknown parameter 'Voltage' (valid: VBank, CBank,"},
      {"VBank", {}, "--vary needs PARAM=VALUES"},
      {"VBank=", {}, "--vary needs PARAM=VALUES"},
      {"VBank=1:2", {}, "malformed VALUES"},
      {"VBank=1:2:x", {}, "malformed VALUES"},
      {"VBank=1:2:3:lin", {}, "malformed VALUES"},
      {"VBank=1:2:2.5", {}, "malformed VALUES"},
      {"VBank=1,,2", {}, "malformed VALUES"},
      // A unit of the value's kind is converted to the entered unit; another kind is refused.
      {"VBank=5kV", {5000}, nullptr},
      {"ODT=40mm:60mm:3", {0.04f, 0.05f, 0.06f}, nullptr},
      {"TimeStep=0.25us,500ns", {0.25f, 0.5f}, nullptr},
      {"ODT=50uF", {}, "ODT takes a length: mm, m, in"},
      {"VBank=5kVolt", {}, "VBank takes a voltage: V, kV"},
      {"VBank=1:2:0", {}, "n must be at least 1"},
      {"VBank=1:2:-3", {}, "n must be at least 1"},
      {"VBank=1:2:99999999999", {}, "values in --vary"},
      {"VBank=0:10:3:log", {}, "a log range needs a and b above 0"},
      {"VBank=-1:10:3:log", {}, "a log range needs a and b above 0"},
      {"VBank=1e39", {}, "does not fit a single-precision number"},
      {"VBank=1e400", {}, "does not fit a single-precision number"},
      // Below a double's range is 0, with either sign and in either form of the value.
      {"InitialCond=1e-400,-1e-400", {0, 0}, nullptr},
      {"VBank=1e-400kV,5kV", {0, 5000}, nullptr},
      {"VBank=nan", {}, "malformed VALUES"},
  };
  for (const auto& c : cases) {
    // All cases share the same expectations, so the trace is what tells which option failed.
    SCOPED_TRACE(c.option);
    if (c.error == nullptr) {
      const GridAxis axis = ParseVary(c.option);
      // Compares floats exactly, which works because each computed value is rounded to the same
      // few digits that the expected literals are written with.
      EXPECT_EQ(axis.values, c.values);
    } else {
      try {
        ParseVary(c.option);
        // Reached only when ParseVary returns. An exception of another type passes the catch below
        // and fails the test too.
        ADD_FAILURE() << "no error";
      } catch (const StudyUsageError& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
    }
  }
}

TEST(Grid, RowsAreTheProductWithTheLastAxisFastest) {
  const Grid grid({ParseVary("VBank=3000:4000:2"), ParseVary("CBank=50,100,200")});
  ASSERT_EQ(grid.Rows(), 6u);
  const ParameterSet base = DefaultParameterSet();
  // In row order. Row 4 is where the last axis wraps: index 3 gives 3 % 3 = 0, so CBank is 50
  // again, and 3 / 3 = 1 moves VBank on to 4000.
  const std::pair<float, float> expected[] = {{3000, 50}, {3000, 100}, {3000, 200},
                                              {4000, 50}, {4000, 100}, {4000, 200}};
  for (std::uint64_t row = 1; row <= 6; ++row) {
    const ParameterSet v = grid.Variant(base, row);
    EXPECT_EQ(v.VBank, expected[row - 1].first);
    EXPECT_EQ(v.CBank, expected[row - 1].second);
    // A value without an axis must come through from the base set unchanged.
    EXPECT_EQ(v.ODT, base.ODT);
  }
}

TEST(CheckGrid, RefusesWhatCannotRunBeforeAnythingRuns) {
  const ParameterSet base = DefaultParameterSet();
  // The cases sit at the edges of the checks. VBank 100 and 50000 are the limits themselves and
  // pass. 1001 * 1000 values make 1001000 rows, refused at the default but accepted under 2000000.
  // A span of 200 with a step of .2 gives exactly 1000 points and passes; 300 with .2 gives 1500
  // and is refused, although 300 with .5 would give only 600.
  const struct {
    std::vector<const char*> vary;
    std::uint64_t mostRows;
    // Lifts only the check against the limits; the row and data point checks still apply.
    bool outsideLimits;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {{"VBank=3000:8000:11", "CBank=50,100,200"}, kDefaultMostRows, false, nullptr},
      {{"VBank=100,50000"}, kDefaultMostRows, false, nullptr},
      {{"VBank=99.9"},
       kDefaultMostRows,
       false,
       "VBank=99.9 is outside the limits of Capacitor Charging Voltage (Upper Limit: 50,000 "
       "volts, Lower Limit: 100 volts); --outside-limits runs it"},
      {{"VBank=60000"}, kDefaultMostRows, true, nullptr},
      {{"VBank=1000:2000:1001", "CBank=10:20:1000"},
       kDefaultMostRows,
       false,
       "the sweep has 1001000 rows, more than 1000000 (--max-rows N)"},
      {{"VBank=1000:2000:1001", "CBank=10:20:1000"}, 2'000'000, false, nullptr},
      {{"VBank=1000,2000", "vbank=3000"}, kDefaultMostRows, false, "VBank is varied twice"},
      {{"TimeStep=.5,.1"}, kDefaultMostRows, false, nullptr},  // 1000 points are accepted
      {{"TimeSpan=100,200", "TimeStep=.2,.5"}, kDefaultMostRows, false, nullptr},
      {{"TimeSpan=100,300", "TimeStep=.2,.5"},
       kDefaultMostRows,
       false,
       "a variant with TimeSpan=300 and TimeStep=.2 has 1500 data points, more than 1000"},
  };
  for (const auto& c : cases) {
    std::vector<GridAxis> axes;
    // Parsed outside the try block, so a parse error fails the test and cannot pass for the
    // refusal expected of CheckGrid.
    for (const char* v : c.vary) axes.push_back(ParseVary(v));
    const Grid grid(axes);
    SCOPED_TRACE(c.vary.front());
    if (c.error == nullptr) {
      EXPECT_NO_THROW(CheckGrid(base, grid, c.mostRows, c.outsideLimits));
    } else {
      try {
        CheckGrid(base, grid, c.mostRows, c.outsideLimits);
        ADD_FAILURE() << "no error";
      } catch (const StudyUsageError& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
    }
  }
}

TEST(StoredValue, IsTheValueAParameterFileReadsBack) {
  EXPECT_EQ(*StoredValue(0.1), 0.1f);
  // Rounding to seven digits first gives 0.3333333, whose nearest single is one step below the
  // single nearest to 1/3.
  EXPECT_EQ(*StoredValue(1.0 / 3), 0.3333333f);  // not the single nearest to 1/3
  EXPECT_FALSE(StoredValue(1e39));
  EXPECT_EQ(ValueNumberOf("initfactor"), 22);
  // A name must match in full; the start of InitFactor or InitialCond is not enough, whereas
  // letter case is ignored.
  EXPECT_FALSE(ValueNumberOf("Init"));
}

}  // namespace
}  // namespace vortanx
