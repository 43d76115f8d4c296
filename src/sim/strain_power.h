// The flow stress's power of the strain, Strain^n, for one hardening exponent n, without a
// call of the library's pow in the step loop.
//
// A positive normal strain is m x 2^e with m in [1, 2). Its power is 2^(e n) x m0^n x (1 + t)^n
// with m0 the middle of the 128th of [1, 2) that holds m and t = (m - m0) / m0, |t| <= 2^-8:
// the first two factors come from tables made with the library's exp2 and pow, the third from
// its binomial series to the t^5 term. For 0 < n <= 1 the result is within 2^-49 of the exact
// power (the series' remainder is below 2^-50.5, the tables' values within an ulp, the
// arithmetic a few roundings of 2^-53).
//
// The run uses the value only where the float it stores is certain from it: YieldPressure
// (run_model.h) rounds the yield pressure from this power and keeps the float only when the
// double lies farther than 2^-46 of its size from the halfway points to the neighbouring
// floats, which the library's pow (within an ulp) could not have crossed; else it takes the
// library's pow. A run's results are the same either way, bit for bit.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <memory>

namespace vortanx {

class StrainPower {
 public:
  // The exponents with a series: 0 < n <= 1.
  static bool Covers(float n) { return n > 0 && n <= 1; }

  // The tables for exponent n (Covers(n)).
  explicit StrainPower(float n);

  float exponent() const { return n_; }

  // Strain^n within 2^-49 of its exact value, in `power`; false (nothing stored) for a strain
  // that is not a positive normal float.
  bool Approximate(float strain, double& power) const {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(strain);
    // Positive normal floats: the sign bit clear, binade -126 to 127 (the biased exponent 1 to
    // 254; 0 holds zero and the subnormals, 255 infinity and NaN, and a sign bit makes it more).
    const int binade = static_cast<int>(bits >> 23) - 127;
    if (binade < kLowestBinade || binade > kHighestBinade) return false;
    // The top 7 bits of the fraction pick the interval; the low 16, less the middle's, give
    // m - m0 in units of 2^-23, exactly, and t = (m - m0) / m0 with the scaled inverse.
    const std::uint32_t fraction = bits & 0x7fffffu;
    const std::uint32_t i = fraction >> 16;
    const double t = double(static_cast<std::int32_t>(fraction & 0xffffu) - 0x8000) * step_[i];
    const double t2 = t * t;
    // (1 + t)^n - 1 to the t^5 term, in pairs (its rounding is far below the series' remainder).
    const double series = t * c1_ + t2 * (c2_ + t * c3_) + (t2 * t2) * (c4_ + t * c5_);
    power = (1 + series) * (middlePower_[i] * binadePower_[binade - kLowestBinade]);
    return true;
  }

 private:
  static constexpr int kIntervals = 128;
  static constexpr int kLowestBinade = -126;
  static constexpr int kHighestBinade = 127;
  static constexpr int kBinades = kHighestBinade + 1 - kLowestBinade;

  float n_;
  double c1_, c2_, c3_, c4_, c5_;                 // binomial coefficients of (1 + t)^n
  std::array<double, kIntervals> step_{};         // 2^-23 / m0
  std::array<double, kIntervals> middlePower_{};  // m0^n
  std::array<double, kBinades> binadePower_{};
};

// The tables for exponent n, shared by the runs of one thread that use the same exponent
// (a sweep makes them once); null for an exponent without a series.
std::shared_ptr<const StrainPower> StrainPowerFor(float n);

}  // namespace vortanx
