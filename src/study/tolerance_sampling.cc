/*
 * Turns --vary texts into distributions and draws each row's values from them. A draw is a pure
 * function of the seed, the row and the value's number: SampleBits mixes them into 64 bits,
 * UnitDraw makes a number between 0 and 1 of those, and Distribution::Quantile maps it to the
 * value. No generator state is kept, so rows can be drawn in any order and on any thread. The
 * logarithm is computed here from basic arithmetic, because library versions may differ in the
 * last bit and rows must not.
 */
#include "study/tolerance_sampling.h"

#include <cmath>

#include "params/value_names.h"
#include "platform/rounding.h"
#include "study/grid.h"
#include "study/text_table.h"

namespace vortanx {
namespace {

// Odd, so that different multiples of it stay different modulo 2^64.
constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15ull;  // SplitMix64's increment

// ln 2 split so that e * kLn2High is exact for every binary exponent e of a double.
constexpr double kLn2High = 6.93147180369123816490e-01;
constexpr double kLn2Low = 1.90821492927058770002e-10;

// Acklam's rational approximation of the normal quantile.
constexpr double kA[] = {-3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
                         1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
constexpr double kB[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                         6.680131188771972e+01, -1.328068155288572e+01};
constexpr double kC[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                         -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
constexpr double kD[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                         3.754408661907416e+00};
// Where the central formula hands over to the tail's: below 0.02425 and, by symmetry, above
// 0.97575.
constexpr double kLowTail = 0.02425;

// The lower tail of the quantile, for 0 < p < kLowTail.
double LowerTail(double p) {
  // The logarithm of p is negative here, so the root is real. For p = 0.01, q is about 3.03 and
  // the result about -2.33.
  const double q = std::sqrt(-2 * PortableLog(p));
  return (((((kC[0] * q + kC[1]) * q + kC[2]) * q + kC[3]) * q + kC[4]) * q + kC[5]) /
         ((((kD[0] * q + kD[1]) * q + kD[2]) * q + kD[3]) * q + 1);
}

// Empty parts are kept, so "normal:5000:" gives three parts and the empty last one is left for the
// caller to judge. The views point into text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(':', start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

// Each step can be undone modulo 2^64, so different inputs give different outputs.
std::uint64_t SplitMix64Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The seed is mixed before the row is added; a plain sum would give seed 1, row 2 the draws of
// seed 2, row 1. k is the parameter's own number and not its place in the list, so adding or
// reordering --vary options leaves the other values' draws as they were.
std::uint64_t SampleBits(std::uint64_t seed, std::uint64_t row, int k) {
  const std::uint64_t state = SplitMix64Mix(SplitMix64Mix(seed) + row);
  return SplitMix64Mix(state + static_cast<std::uint64_t>(k) * kGamma);
}

double UnitDraw(std::uint64_t bits) {
  // The half keeps the result off both ends: it runs from 2^-53 to 1 - 2^-53, so the normal
  // quantile never meets the logarithm of 0.
  return (static_cast<double>(bits >> 12) + 0.5) * 0x1p-52;  // 53 bits: both steps exact
}

// Needs a finite x above 0. For x = 8, frexp gives 0.5 and 4, the adjustment makes that 1 and 3, s
// is 0 and the result is 3 ln 2.
double PortableLog(double x) {
  // x = m 2^e with m in [sqrt(1/2), sqrt(2)); log m = 2 atanh(s), s = (m - 1) / (m + 1),
  // |s| < 0.172, from its series to well below an ulp. frexp is exact.
  int e = 0;
  double m = std::frexp(x, &e);
  if (m < 0.70710678118654752440) {
    m *= 2;
    --e;
  }
  const double s = (m - 1) / (m + 1);
  const double s2 = s * s;
  double series = 1.0 / 25;
  // Sums 1 + s2/3 + s2^2/5 and so on up to 1/25 from the smallest term, so that rounding errors
  // shrink on the way.
  for (int n = 11; n >= 0; --n) series = 1.0 / (2 * n + 1) + s2 * series;
  const double logM = 2 * s * series;
  // The small parts are added together first; added one by one to the large product they would
  // lose their low bits.
  return e * kLn2High + (logM + e * kLn2Low);
}

double NormalQuantile(double p) {
  if (p < kLowTail) return LowerTail(p);
  if (p > 1 - kLowTail) return -LowerTail(1 - p);  // exact: p is a multiple of 2^-53 at least 0.5
  // The middle formula is odd in q: p = 0.5 gives exactly 0, so the median of a normal
  // distribution is its mean.
  const double q = p - 0.5;
  const double r = q * q;
  return (((((kA[0] * r + kA[1]) * r + kA[2]) * r + kA[3]) * r + kA[4]) * r + kA[5]) * q /
         (((((kB[0] * r + kB[1]) * r + kB[2]) * r + kB[3]) * r + kB[4]) * r + 1);
}

// Expects u strictly between 0 and 1, as UnitDraw gives it. A larger u gives a larger value for
// each kind.
double Distribution::Quantile(double u) const {
  switch (kind) {
    case DistributionKind::kNormal:
      return a + b * NormalQuantile(u);
    case DistributionKind::kUniform:
      return a + (b - a) * u;
    case DistributionKind::kTriangular: {
      const double width = c - a;
      // Compares u with the share of the area below the mode, multiplied out to avoid a division.
      // For 0:1:4, u = 0.09 gives 0.36, below 1, and so 0.6; u = 0.25 takes the other branch and
      // gives 4 - 3 = 1, the mode. A mode at LOW or HIGH leaves one side empty and divides by
      // nothing.
      if (u * width < b - a) return a + std::sqrt(u * width * (b - a));
      return c - std::sqrt((1 - u) * width * (c - b));
    }
  }
  return a;
}

// Writes the numbers as worked out, so "uniform:100:5%" comes back as "uniform:95:105".
std::string Distribution::Text() const {
  switch (kind) {
    case DistributionKind::kNormal:
      return "normal:" + ShortestText(a) + ":" + ShortestText(b);
    case DistributionKind::kUniform:
      return "uniform:" + ShortestText(a) + ":" + ShortestText(b);
    case DistributionKind::kTriangular:
      return "triangular:" + ShortestText(a) + ":" + ShortestText(b) + ":" + ShortestText(c);
  }
  return "";
}

// Reads the numbers first and matches the kind and their count afterwards, so a wrong kind or
// count ends in the malformed message at the end. name is used both for reading the values and in
// the messages.
Distribution ParseDistribution(std::string_view text, std::string_view name) {
  const std::string what = std::string(name) + "=" + std::string(text);
  const std::string malformed =
      "malformed distribution in --vary " + what +
      " (use normal:MEAN:SD, uniform:LOW:HIGH or triangular:LOW:MODE:HIGH; an SD or a half-width "
      "may be P% of the mean)";
  const std::vector<std::string_view> parts = Split(text);
  std::vector<double> numbers;
  bool percent = false;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    // Only the last number of a two-number form may be a per cent.
    if (part.ends_with('%') && i == parts.size() - 1 && parts.size() == 3) {
      // With three parts the per cent is the second number, as in "normal:5000:1%". In
      // "triangular:1:2:3%" the sign stays on and the number fails to read.
      part.remove_suffix(1);
      percent = true;
    }
    // A per cent is a plain number; a "%" anywhere else is no unit but a malformed form.
    const bool plain = (percent && i == parts.size() - 1) || part.ends_with('%');
    const std::optional<double> v =
        plain ? ParseNumberArgument(part) : ParseValueArgument(name, part);
    if (!v) throw StudyUsageError(malformed);
    if (!std::isfinite(*v)) throw StudyUsageError("a number in --vary " + what + " is too large");
    numbers.push_back(*v);
  }
  Distribution d;
  // Every sample is stored as a single: a distribution whose parameters, or whose samples out to
  // eight standard deviations, a single cannot hold is refused rather than sampled as infinity.
  const auto held = [&](const Distribution& made) {
    // Only a normal distribution reaches beyond its parameters; the others end at LOW and HIGH,
    // which are tested themselves. normal:5000:50 is tested at 4600 and 5400.
    const double reach = made.kind == DistributionKind::kNormal ? 8 * made.b : 0;
    for (double v : {made.a, made.b, made.c, made.a + reach, made.a - reach})
      if (!FitsSingle(v))
        throw StudyUsageError("the values of --vary " + what +
                              " do not fit a single-precision number");
    return made;
  };
  const std::string_view kind = parts[0];
  if (kind == "normal" && numbers.size() == 2) {
    d.kind = DistributionKind::kNormal;
    d.a = numbers[0];
    // The absolute value keeps the SD positive for a negative mean: -100 with 1% gives 1. A mean
    // of 0 gives an SD of 0 and is refused.
    d.b = percent ? std::fabs(numbers[0]) * numbers[1] / 100 : numbers[1];
    if (!(d.b > 0)) throw StudyUsageError("the SD must be above 0 in --vary " + what);
    return held(d);
  }
  // Must come before the plain uniform form, which also has two numbers. "triangular:100:5%"
  // becomes 95, 100 and 105, with the mode in the middle.
  if ((kind == "uniform" || kind == "triangular") && numbers.size() == 2 && percent) {
    const double half = std::fabs(numbers[0]) * numbers[1] / 100;
    d.kind = kind == "uniform" ? DistributionKind::kUniform : DistributionKind::kTriangular;
    d.a = numbers[0] - half;
    d.b = kind == "uniform" ? numbers[0] + half : numbers[0];
    d.c = numbers[0] + half;
    if (!(half > 0)) throw StudyUsageError("the half-width must be above 0 in --vary " + what);
    return held(d);
  }
  if (kind == "uniform" && numbers.size() == 2 && !percent) {
    d.kind = DistributionKind::kUniform;
    d.a = numbers[0];
    d.b = numbers[1];
    if (!(d.a < d.b)) throw StudyUsageError("LOW must be below HIGH in --vary " + what);
    return held(d);
  }
  if (kind == "triangular" && numbers.size() == 3) {
    d.kind = DistributionKind::kTriangular;
    d.a = numbers[0];
    d.b = numbers[1];
    d.c = numbers[2];
    if (!(d.a < d.c)) throw StudyUsageError("LOW must be below HIGH in --vary " + what);
    // The mode may equal either end, but not both, as LOW is already known to be below HIGH.
    if (d.b < d.a || d.b > d.c)
      throw StudyUsageError("the MODE must lie from LOW to HIGH in --vary " + what);
    return held(d);
  }
  throw StudyUsageError(malformed);
}

SampledValue ParseSampledValue(std::string_view option) {
  // Splits at the first "=", and refuses an empty name or an empty distribution.
  const std::size_t equals = option.find('=');
  if (equals == std::string_view::npos || equals == 0 || equals + 1 == option.size())
    throw StudyUsageError("--vary needs PARAM=DIST, not '" + std::string(option) + "'");
  const std::string_view name = option.substr(0, equals);
  const std::optional<int> number = ValueNumberOf(name);
  if (!number)
    throw StudyUsageError("unknown parameter '" + std::string(name) +
                          "' (valid: " + ValueNameList() + ")");
  SampledValue sampled;
  sampled.value = *number;
  // The name comes from the table and not from the option, so the messages use the program's
  // spelling.
  sampled.distribution = ParseDistribution(option.substr(equals + 1), kValueNames[*number - 1]);
  return sampled;
}

std::optional<float> SampleValue(std::uint64_t seed, std::uint64_t row,
                                 const SampledValue& sampled) {
  const double u = UnitDraw(SampleBits(seed, row, sampled.value));
  return StoredValue(sampled.distribution.Quantile(u));
}

// Keeps an empty result in its place, so values[i] belongs to sampled[i] and the caller can tell
// which value could not be stored.
std::vector<std::optional<float>> SampleRow(std::uint64_t seed, std::uint64_t row,
                                            const std::vector<SampledValue>& sampled) {
  std::vector<std::optional<float>> values;
  values.reserve(sampled.size());
  for (const SampledValue& s : sampled) values.push_back(SampleValue(seed, row, s));
  return values;
}

}  // namespace vortanx
