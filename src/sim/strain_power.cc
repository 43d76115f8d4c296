/*
 * Builds the series coefficients and power tables for one exponent, and keeps the latest tables
 * per thread so that repeated exponents skip the pow and exp2 calls.
 */
#include "sim/strain_power.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace vortanx {

StrainPower::StrainPower(float n) : n_(n) {
  const double e = n;
  // Each coefficient extends the one before: n = 0.5 gives 0.5, -0.125, 0.0625 and so on.
  c1_ = e;
  c2_ = c1_ * (e - 1) / 2;
  c3_ = c2_ * (e - 2) / 3;
  c4_ = c3_ * (e - 3) / 4;
  c5_ = c4_ * (e - 4) / 5;
  for (int i = 0; i < kIntervals; ++i) {
    const double middle = 1 + (i + 0.5) / kIntervals;  // exact: 1 + (2i + 1) / 256
    step_[i] = 0x1p-23 / middle;
    middlePower_[i] = std::pow(middle, e);
  }
  for (int b = 0; b < kBinades; ++b) binadePower_[b] = std::exp2((b + kLowestBinade) * e);
}

std::shared_ptr<const StrainPower> StrainPowerFor(float n) {
  if (!StrainPower::Covers(n)) return nullptr;
  // The last few exponents of this thread: a sweep or a batch makes each table once.
  constexpr int kKept = 4;
  thread_local std::shared_ptr<const StrainPower> kept[kKept];
  thread_local int next = 0;
  for (const auto& table : kept)
    if (table && std::bit_cast<std::uint32_t>(table->exponent()) == std::bit_cast<std::uint32_t>(n))
      return table;
  auto table = std::make_shared<const StrainPower>(n);
  // Slots are reused in turn, so a fifth exponent replaces the first; holders of the replaced
  // table keep it alive.
  kept[next] = table;
  next = (next + 1) % kKept;
  return table;
}

}  // namespace vortanx
