#include "sim/strain_power.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "params/default_set.h"
#include "platform/program_error.h"
#include "sim/run_data.h"
#include "sim/run_model.h"
#include "sim/simulation.h"

namespace vortanx {
namespace {

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(StrainPower, TablesForExponentsWithASeriesOnly) {
  for (float n : {0.0f, -0.25f, 1.0001f, 2.0f, std::numeric_limits<float>::quiet_NaN()})
    EXPECT_EQ(StrainPowerFor(n), nullptr) << n;
  const auto quarter = StrainPowerFor(0.25f);
  ASSERT_NE(quarter, nullptr);
  EXPECT_EQ(quarter->exponent(), 0.25f);
  EXPECT_EQ(StrainPowerFor(0.25f), quarter);  // made once per thread
  EXPECT_NE(StrainPowerFor(1.0f), nullptr);
}

// The series is within 2^-49 of the library's power over every normal strain, for small,
// typical and the largest exponents.
TEST(StrainPower, WithinItsBoundOfTheLibrarysPower) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> binade(-126, 128), exponent(1e-4, 1);
  for (float n : {1e-4f, 0.1f, 0.25f, 0.5f, 0.7071f, 1.0f, 0.0f}) {
    const float e = n > 0 ? n : static_cast<float>(exponent(random));
    const StrainPower power(e);
    double worst = 0;
    for (int i = 0; i < 200000; ++i) {
      const float strain = static_cast<float>(std::exp2(binade(random)));
      if (!std::isnormal(strain)) continue;
      double approximate;
      ASSERT_TRUE(power.Approximate(strain, approximate)) << strain;
      const double exact = std::pow(double(strain), double(e));
      worst = std::max(worst, std::fabs(approximate - exact) / exact);
    }
    EXPECT_LT(worst, 0x1p-49) << "n = " << e;
  }
}

TEST(StrainPower, StrainsThatAreNotPositiveNormalFloatsAreLeftToTheLibrary) {
  const StrainPower power(0.25f);
  for (float strain :
       {0.0f, -0.0f, -0.5f, -FLT_MIN, FLT_MIN / 4, std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN()}) {
    double value = -1;
    EXPECT_FALSE(power.Approximate(strain, value)) << strain;
    EXPECT_EQ(value, -1);
  }
  for (float strain : {FLT_MIN, 0x1p-65f, std::nextafter(2.0f, 0.0f), 2.0f, 1e3f, FLT_MAX}) {
    double value;
    EXPECT_TRUE(power.Approximate(strain, value)) << strain;
    EXPECT_NEAR(value, std::pow(double(strain), 0.25), std::pow(double(strain), 0.25) * 0x1p-49)
        << strain;
  }
}

TEST(StrainPower, RoundsSurelyOnlyFarFromAHalfwayPoint) {
  const double ulp = 0x1p-23;
  const struct {
    double value;
    bool sure;
  } cases[] = {
      {1.5, true},
      {-1.5, true},
      {1.5 + ulp * 0.49, true},
      {1.5 - ulp * 0.49, true},
      {1.5 + ulp * 0.5, false},                  // a halfway point: rounds to even
      {1.5 + ulp * 0.5 - 1.5 * 0x1p-47, false},  // within the margin of it
      {1.5 - ulp * 0.5 + 1.5 * 0x1p-47, false},
      {-1.5 - ulp * 0.5 + 1.5 * 0x1p-47, false},
      {1.5 + ulp * 0.5 + 0x1p-44, true},  // beyond it
      // Below a power of two the floats' gap is half the gap above it.
      {2.0 + 0x1p-22 * 0.49, true},
      {2.0 - 0x1p-23 * 0.49, true},
      {2.0 - 0x1p-23 * 0.5 + 0x1p-48, false},
      {2.0 - 0x1p-23 * 0.51, true},
      // Zero, subnormal, the smallest normals, the largest and the overflow are never sure.
      {0.0, false},
      {double(FLT_MIN) / 2, false},
      {double(FLT_MIN), false},
      {double(FLT_MIN) * 1.5, false},
      {double(FLT_MIN) * 2.5, true},
      {double(FLT_MAX), false},
      {0x1.8p126, true},
      {1e39, false},
      {std::numeric_limits<double>::infinity(), false},
      {std::nan(""), false},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundsSurely(c.value), c.sure) << std::hexfloat << c.value;
}

// The yield pressure from the tables is the float the library's pow gives, for random inputs
// and for inputs whose double lies just beside a halfway point of the float rounding.
TEST(StrainPower, YieldPressureIsTheLibrarysFloat) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  vortanx::Run table, library;
  for (int i = 0; i < 300000; ++i) {
    const float n = static_cast<float>(i % 7 == 0 ? 1.0 : 1e-3 + unit(random));
    table.HardeningExponent = library.HardeningExponent = std::min(n, 1.0f);
    table.strainPower = StrainPowerFor(table.HardeningExponent);
    table.Strain = library.Strain = static_cast<float>(std::exp2(-30 * unit(random)));
    table.Strength = library.Strength = static_cast<float>(1e7 + 1e9 * unit(random));
    const double THKX = static_cast<float>(1e-4 + 1e-2 * unit(random));
    double DMX = static_cast<float>(1e-2 + 0.2 * unit(random));
    if (i % 2) {
      // Move DMX so that the library's value lands within a few double units of a halfway
      // point: the tables then give way to the library.
      const double v = std::pow(double(library.Strain), double(library.HardeningExponent)) * THKX *
                       library.Strength / DMX * 2;
      const float f = static_cast<float>(v);
      const double half = (double(std::nextafter(f, FLT_MAX)) + f) / 2;
      DMX = DMX * v / half * (1 + (static_cast<int>(i % 9) - 4) * 0x1p-53);
    }
    ASSERT_TRUE(SameBits(YieldPressure(table, THKX, DMX), YieldPressure(library, THKX, DMX)))
        << std::hexfloat << "Strain " << table.Strain << " n " << n << " DMX " << DMX;
  }
  table.Strain = library.Strain = 0.01f;
  EXPECT_THROW(YieldPressure(table, 1e-3, 0), ProgramError);
}

// Whole runs with the tables and with the library's pow: the same series, bit for bit, the same
// trials and the same endings, over random set-ups around the shipped one.
TEST(StrainPower, RunsAreTheSameAsWithTheLibrarysPow) {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto vary = [&](float value, double low, double high) {
    return static_cast<float>(value * (low + (high - low) * unit(random)));
  };
  NullOutput output;
  RunFlags flags;
  flags.display = false;
  static RunData withTables, withLibrary;
  int accepted = 0;
  for (int i = 0; i < 150; ++i) {
    ParameterSet set = DefaultParameterSet();
    set.VBank = vary(set.VBank, 0.4, 1.8);
    set.CBank = vary(set.CBank, 0.5, 2);
    set.Thickness = vary(set.Thickness, 0.6, 1.5);
    set.Strength = vary(set.Strength, 0.5, 2);
    set.HardeningExponent = static_cast<float>(0.02 + 0.98 * unit(random));
    set.TimeStep = i % 5 == 0 ? 0.1f : 0.5f;
    SCOPED_TRACE("set-up " + std::to_string(i));
    vortanx::Run a, b;
    SetUpRun(a, set);
    ComputeGeometry(a);
    SetStartValues(a);
    b = a;
    b.strainPower = nullptr;
    withTables.Clear();
    withLibrary.Clear();
    std::string faultA, faultB;
    RunEnding endA{}, endB{};
    try {
      endA = RunSteps(a, flags, output, withTables);
    } catch (const ProgramError& e) {
      faultA = e.what();
    }
    try {
      endB = RunSteps(b, flags, output, withLibrary);
    } catch (const ProgramError& e) {
      faultB = e.what();
    }
    ASSERT_EQ(faultA, faultB);
    ASSERT_EQ(endA, endB);
    ASSERT_EQ(a.NPTS, b.NPTS);
    ASSERT_EQ(a.evaluations, b.evaluations);
    ASSERT_EQ(std::memcmp(&withTables, &withLibrary, sizeof withTables), 0);
    if (faultA.empty() && a.NPTS > 10) ++accepted;
  }
  EXPECT_GT(accepted, 100);  // most set-ups form the tube through many steps
}

}  // namespace
}  // namespace vortanx
