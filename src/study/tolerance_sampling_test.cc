/*
 * Checks that a study's random draws are reproducible and statistically right, from raw bits to
 * final values. The tests follow the path of a draw: the mixing function, the bits chosen by seed,
 * row and value, the number between 0 and 1, the logarithm and normal quantile, then whole
 * distributions and their parsing. Exact comparisons pin whatever must be identical on every
 * machine, while tolerances cover approximations and sample statistics. Seeds are fixed, so the
 * statistical checks give the same outcome on each run.
 */
#include "study/tolerance_sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "study/grid.h"

namespace vortanx {
namespace {

TEST(ToleranceSampling, SplitMix64IsTheReferenceGenerator) {
  // The reference generator started at state 0 gives these three outputs.
  const std::uint64_t gamma = 0x9E3779B97F4A7C15ull;
  // The generator adds gamma to its state before each output, so from state 0 output k is the mix
  // of k * gamma, wrapping modulo 2^64.
  EXPECT_EQ(SplitMix64Mix(gamma), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(SplitMix64Mix(2 * gamma), 0x6E789E6AA1B965F4ull);
  EXPECT_EQ(SplitMix64Mix(3 * gamma), 0x06C45D188009454Full);
}

TEST(ToleranceSampling, RowDrawsDependOnSeedRowAndValueOnly) {
  // The k-th output of the row's generator, started at Mix(Mix(seed) + row).
  const std::uint64_t state = SplitMix64Mix(SplitMix64Mix(7) + 3);
  EXPECT_EQ(SampleBits(7, 3, 2), SplitMix64Mix(state + 2 * 0x9E3779B97F4A7C15ull));
  EXPECT_NE(SampleBits(7, 3, 2), SampleBits(7, 4, 2));
  EXPECT_NE(SampleBits(7, 3, 2), SampleBits(8, 3, 2));
  EXPECT_NE(SampleBits(7, 3, 2), SampleBits(7, 3, 1));
  // The order and the company of the sampled values do not change a value's draws.
  const SampledValue v = ParseSampledValue("VBank=normal:5000:1%");
  const SampledValue c = ParseSampledValue("CBank=uniform:90:110");
  // Compares the same value at index 0 of one row and index 1 of the other, since results follow
  // the order of the request.
  EXPECT_EQ(SampleRow(7, 3, {v, c})[0], SampleRow(7, 3, {c, v})[1]);
  EXPECT_EQ(SampleRow(7, 3, {v})[0], SampleValue(7, 3, v));
}

TEST(ToleranceSampling, TheFirstRowsOfSeedOneAreTheSameOnEveryMachine) {
  const SampledValue v = ParseSampledValue("VBank=normal:5000:1%");
  const SampledValue t = ParseSampledValue("Thickness=triangular:.00097:.001:.00103");
  const float vBank[] = {4976.957f, 4986.886f, 4986.222f};
  const float thickness[] = {0.000986819f, 0.00100116f, 0.0009838141f};
  for (int r = 1; r <= 3; ++r) {
    // Equality is exact to the last bit of the float, and an empty optional would fail too.
    EXPECT_EQ(SampleValue(1, r, v), vBank[r - 1]) << r;
    EXPECT_EQ(SampleValue(1, r, t), thickness[r - 1]) << r;
  }
}

TEST(ToleranceSampling, UnitDrawStaysInsideTheOpenInterval) {
  // Bits 0 give (0 + 0.5) / 2^52 = 2^-53; all ones give (2^52 - 0.5) / 2^52 = 1 - 2^-53. Both are
  // exact doubles, so neither end rounds to 0 or 1.
  EXPECT_EQ(UnitDraw(0), 0x1p-53);
  EXPECT_EQ(UnitDraw(~0ull), 1 - 0x1p-53);
  EXPECT_EQ(UnitDraw(1ull << 63), 0.5 + 0x1p-53);
  // Inverting the bits turns the upper 52 bits m into 2^52 - 1 - m, which makes the draw exactly 1
  // - u.
  EXPECT_EQ(1 - UnitDraw(12345ull << 40), UnitDraw(~(12345ull << 40)));
}

TEST(ToleranceSampling, PortableLogAgreesWithTheLibrary) {
  for (double x :
       {1e-300, 0x1p-53, 1e-10, 0.02425, 0.5, 0.7071, 1.0, 1.0000001, 2.0, 3.5, 1e10, 1e300}) {
    // The bound is absolute near log 0 and relative beyond 1: at 1e300 the log is about 691,
    // allowing about 2.8e-13.
    EXPECT_NEAR(PortableLog(x), std::log(x), 4e-16 * std::max(1.0, std::fabs(std::log(x)))) << x;
  }
  EXPECT_EQ(PortableLog(1.0), 0.0);
}

TEST(ToleranceSampling, NormalQuantileInvertsTheDistributionFunction) {
  auto cdf = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
  // Starts at the smallest possible draw and grows geometrically, so the far tail is covered as
  // densely as the middle.
  for (double p = 0x1p-53; p < 0.5; p *= 1.7) {
    // A relative error e in the quantile x becomes about e * x^2 in the tail probability: at x =
    // -8.2, 1.2e-9 * 67 is about 8e-8, just under this bound.
    EXPECT_NEAR(cdf(NormalQuantile(p)) / p, 1, 1e-7) << p;
  }
  // A draw and its complement give values of opposite sign, the upper tail included.
  for (std::uint64_t bits : {0ull, 1ull << 40, 1ull << 58, 0x3000000000000000ull, 12345ull << 44})
    EXPECT_EQ(NormalQuantile(UnitDraw(~bits)), -NormalQuantile(UnitDraw(bits))) << bits;
  EXPECT_EQ(NormalQuantile(0.5), 0);
  EXPECT_NEAR(NormalQuantile(0.975), 1.959963984540054, 3e-9);
}

// Mean and SD of `n` rows of one sampled value.
std::pair<double, double> Moments(const SampledValue& v, int n) {
  double sum = 0, squares = 0;
  for (int r = 1; r <= n; ++r) {
    // Dereferenced unchecked, so the distribution must yield values that fit a finite float.
    const double x = *SampleValue(11, r, v);
    sum += x;
    squares += x * x;
  }
  const double mean = sum / n;
  // The sample SD, with n - 1 as divisor, so n must be at least 2.
  return {mean, std::sqrt((squares - n * mean * mean) / (n - 1))};
}

TEST(ToleranceSampling, DistributionsHaveTheirMeansAndSpreads) {
  struct Case {
    const char* option;
    // For a normal these limits lie 10 SDs out, while the most extreme draw, 2^-53, reaches only
    // about 8.2 SDs.
    double mean, sd, lowest, highest;
  } cases[] = {
      {"VBank=normal:5000:100", 5000, 100, 4000, 6000},
      {"VBank=normal:5000:2%", 5000, 100, 4000, 6000},
      {"CBank=uniform:90:110", 100, 20 / std::sqrt(12.0), 90, 110},
      {"CBank=uniform:100:10%", 100, 20 / std::sqrt(12.0), 90, 110},
      // Triangular 0, 1, 4: mean 5/3, variance (0 + 1 + 16 - 0 - 0 - 4) / 18.
      {"Thickness=triangular:0:1:4", 5.0 / 3, std::sqrt(13.0 / 18), 0, 4},
      {"Thickness=triangular:2:10%", 2, std::sqrt(0.16 / 24), 1.8, 2.2},
  };
  const int n = 40000;
  for (const Case& c : cases) {
    const SampledValue v = ParseSampledValue(c.option);
    const auto [mean, sd] = Moments(v, n);
    // Four standard errors of the mean: for an SD of 100 and 40000 rows, 4 * 100 / 200 = 2.
    EXPECT_NEAR(mean, c.mean, 4 * c.sd / std::sqrt(double(n))) << c.option;
    EXPECT_NEAR(sd, c.sd, 0.02 * c.sd) << c.option;
    for (int r = 1; r <= 2000; ++r) {
      const float x = *SampleValue(3, r, v);
      EXPECT_GE(x, c.lowest) << c.option;
      EXPECT_LE(x, c.highest) << c.option;
    }
  }
}

TEST(ToleranceSampling, TriangularQuantileMeetsItsEndsAndMode) {
  const Distribution d = ParseDistribution("triangular:1:2:5", "X");
  // Near an end the quantile moves with the square root of u: sqrt(1e-12 * 4 * 1) = 2e-6 above
  // LOW, hence the loose 1e-5.
  EXPECT_NEAR(d.Quantile(1e-12), 1, 1e-5);
  EXPECT_NEAR(d.Quantile(0.25), 2, 1e-12);  // the mode holds a quarter of the area below it
  EXPECT_NEAR(d.Quantile(1 - 1e-12), 5, 1e-5);
  // With the mode at LOW there is no rising side, so the upper branch gives 5 - sqrt(0.5 * 4 * 4).
  EXPECT_EQ(ParseDistribution("triangular:1:1:5", "X").Quantile(0.5), 5 - std::sqrt(8.0));
}

TEST(ToleranceSampling, TextsAndRefusals) {
  // Percentages become absolute numbers in the text: 1 % of 5000 is an SD of 50.
  EXPECT_EQ(ParseDistribution("normal:5000:1%", "VBank").Text(), "normal:5000:50");
  EXPECT_EQ(ParseDistribution("uniform:100:5%", "CBank").Text(), "uniform:95:105");
  EXPECT_EQ(ParseDistribution("triangular:.001:3%", "T").Text(),
            "triangular:0.00097:0.001:0.00103");
  EXPECT_EQ(ParseSampledValue("vbank=normal:1:1").value, 1);
  // Each pair is an option and a fragment its error message must contain. An SD of 1e38 fits a
  // float by itself, but a draw 8.2 SDs out would pass the float maximum of about 3.4e38.
  const char* refused[][2] = {
      {"VBank", "needs PARAM=DIST"},
      {"Nope=normal:1:1", "unknown parameter 'Nope'"},
      {"VBank=normal:1", "malformed distribution"},
      {"VBank=normal:1:x", "malformed distribution"},
      {"VBank=poisson:1:1", "malformed distribution"},
      {"VBank=normal:5000:0", "the SD must be above 0"},
      {"VBank=normal:0:5%", "the SD must be above 0"},
      {"VBank=normal:5000:-1", "the SD must be above 0"},
      {"VBank=uniform:2:1", "LOW must be below HIGH"},
      {"VBank=uniform:1:1", "LOW must be below HIGH"},
      {"VBank=uniform:0:5%", "the half-width must be above 0"},
      {"VBank=triangular:1:5:3", "the MODE must lie from LOW to HIGH"},
      {"VBank=triangular:1:2%:3", "malformed distribution"},
      {"VBank=normal:1e999:1", "too large"},
      {"VBank=normal:5000:1e308", "do not fit a single-precision number"},
      {"VBank=normal:5000:1e38", "do not fit a single-precision number"},
      {"VBank=uniform:0:1e39", "do not fit a single-precision number"},
  };
  for (const auto& [option, words] : refused) {
    try {
      ParseSampledValue(option);
      // Reached only when nothing was thrown; an exception of another type leaves the loop and
      // fails the test.
      ADD_FAILURE() << option << " was taken";
    } catch (const StudyUsageError& e) {
      EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << option << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace vortanx
