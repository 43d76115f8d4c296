// The sampling of tolerance studies: distributions of the values of a set-up and the
// reproducible draws that give each row of a study its values.
//
// Every number here is defined by this code alone, never by a standard library's random
// engines or distributions, so the same seed gives the same rows on every machine:
// - Row r of a study with seed S has its own SplitMix64 generator whose state starts at
//   Mix(Mix(S) + r); value k of the parameter set (1 = VBank ... 22 = InitFactor) takes that
//   generator's k-th output. A row's values therefore depend only on S, r and the
//   distributions, never on other rows, the order of the --vary options or the threads.
// - A 64-bit output x becomes u = (floor(x / 2^12) + 0.5) / 2^52, strictly inside (0, 1), and 1 - u
// is
//   such a number too.
// - u becomes a value by the distribution's inverse distribution function, evaluated with
//   IEEE double additions, multiplications, divisions and square roots only (a logarithm of
//   this file's own, built from those), so no library function's rounding enters.
// - The value is rounded as a parameter file holds it (StoredValue).
// All functions are pure and safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vortanx {

// SplitMix64's output function (the finaliser of its state).
std::uint64_t SplitMix64Mix(std::uint64_t z);

// The 64-bit draw of value `k` in row `row` of a study with seed `seed`.
std::uint64_t SampleBits(std::uint64_t seed, std::uint64_t row, int k);

// The draw as a number strictly between 0 and 1.
double UnitDraw(std::uint64_t bits);

// The natural logarithm of x > 0 from IEEE basic operations only (about 1 ulp); used where
// a sampled value must be the same on every machine.
double PortableLog(double x);

// The standard normal quantile of 0 < p < 1 (relative error below 1.2e-9).
double NormalQuantile(double p);

enum class DistributionKind { kNormal, kUniform, kTriangular };

struct Distribution {
  DistributionKind kind = DistributionKind::kNormal;
  double a = 0, b = 0, c = 0;  // normal: mean, SD; uniform: low, high; triangular: low, mode,
                               // high
  // The value for a draw 0 < u < 1.
  double Quantile(double u) const;
  // The distribution as the study states it ("normal:5000:50"), numbers as shortest texts.
  std::string Text() const;
};

// One sampled value of a study: "PARAM=DIST".
struct SampledValue {
  int value = 0;  // 1 to 22
  Distribution distribution;
};

// Parses DIST: "normal:MEAN:SD", "uniform:LOW:HIGH", "triangular:LOW:MODE:HIGH"; an SD may be
// given in per cent of the mean ("normal:5000:1%"), and "uniform:MEAN:P%" and
// "triangular:MODE:P%" are the ranges MEAN +- P % and MODE +- P %. Throws StudyUsageError for
// a malformed text, a number that is not finite, an SD of 0 or less, a range of no width,
// or a mode outside its range.
Distribution ParseDistribution(std::string_view text, std::string_view name);

// Parses "PARAM=DIST" (PARAM: a value name in any case). Throws StudyUsageError.
SampledValue ParseSampledValue(std::string_view option);

// The value of `sampled` in row `row` (1-based) of a study with seed `seed`, rounded as a
// parameter file holds it; empty when it does not fit a finite single.
std::optional<float> SampleValue(std::uint64_t seed, std::uint64_t row,
                                 const SampledValue& sampled);

// The values of row `row`, in the order of `sampled`.
std::vector<std::optional<float>> SampleRow(std::uint64_t seed, std::uint64_t row,
                                            const std::vector<SampledValue>& sampled);

}  // namespace vortanx
