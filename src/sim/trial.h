// The trial evaluation of the step loop, inline for the increment search, which runs it some
// eight times a step: EvaluateTrial and TestTrial (run_model.h) are these functions.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/program_error.h"
#include "sim/run_model.h"

namespace vortanx::trial {

inline constexpr double kStopVelocity = 1e-15f;
inline constexpr double kSettleTime = 2e-5f;  // 20 us
inline constexpr double kSeriesLimit = 0.1f;

// Whether two stored floats are the same float, bit for bit (the keys of the work a time step's
// trials share; a -0 where +0 was would only have that work done again, with the same values).
[[gnu::always_inline]] inline bool SameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// How the values of a trial are rounded to the floats they are stored as. Checked raises each
// fault where it arises (Store, Div). Unchecked rounds without a check and adds every float it
// keeps into `sum`, which is then not finite when one of them is not: an overflow, or a division
// by zero, whose infinite or undefined quotient every such formula stores. A trial is worked out
// unchecked; when its sum is not finite (or a fault of another kind arises) it is worked out
// again, checked, from the same values, and so raises the first fault as it arises, with its
// words. (A sum of finite floats may overflow as well: the checked trial then gives the same
// floats.)
struct Checked {
  static constexpr bool kChecked = true;
  static float Keep(double value, std::string_view what) { return Store(value, what); }
  static double Quotient(double a, double b, std::string_view what) { return Div(a, b, what); }
};

struct Unchecked {
  static constexpr bool kChecked = false;
  float sum = 0;
  [[gnu::always_inline]] float Keep(double value, std::string_view) {
    const float stored = static_cast<float>(value);
    sum += stored;
    return stored;
  }
  [[gnu::always_inline]] static double Quotient(double a, double b, std::string_view) {
    return a / b;
  }
};

template <typename R>
[[gnu::always_inline]] inline float TrueStrainWith(R& k, float DEFX, float RDEL, float RIN) {
  const double x = k.Keep(k.Quotient(double(DEFX) + RDEL, RIN, "the strain (RIN is 0)"), "x");
  if (x >= kSeriesLimit) return k.Keep(std::log(1 + (double(DEFX) + RDEL) / RIN), "EPS");
  // The series as written waits for x^6 through five products and a division. The same
  // polynomial in pairs, x ((1 - x/2) + x^2 (1/3 - x/4) + x^4 (1/5 - x/6)), waits for two
  // products: its terms all have one sign below x = 0.1, so both forms are within 2^-48 of the
  // exact polynomial, and where its float is certain it is the float of the written form.
  const double x2 = x * x, x4 = x2 * x2;
  const double paired =
      x * (((1 - x * 0.5) + x2 * (1.0 / 3 - x * 0.25)) + x4 * (1.0 / 5 - x * (1.0 / 6)));
  if (const float stored = static_cast<float>(paired); RoundsSurely(paired)) return stored;
  // x / 2 and x / 4 as x * 0.5 and x * 0.25: the same values, without the divisions.
  return k.Keep(((x - x * x * 0.5) + (x * x * x / 3 - x * x * x * x * 0.25)) +
                    (x * x * x * x * x / 5 - x * x * x * x * x * x / 6),
                "EPS");
}

template <typename R>
[[gnu::always_inline]] inline float YieldPressureWith(R& k, const Run& r, double THKX, double DMX) {
  double power;
  if (r.strainPower && r.strainPower->exponent() == r.HardeningExponent &&
      r.strainPower->Approximate(r.Strain, power)) {
    const double value = k.Quotient(power * THKX * r.Strength, DMX, "PYIELD (DMX is 0)") * 2;
    const float stored = static_cast<float>(value);
    if (RoundsSurely(value)) return stored;
  }
  return k.Keep(
      k.Quotient(std::pow(double(r.Strain), double(r.HardeningExponent)) * THKX * r.Strength, DMX,
                 "PYIELD (DMX is 0)") *
          2,
      "PYIELD");
}

enum class TrialEnd { kStopped, kEvaluated, kAgainChecked };

template <typename R>
[[gnu::always_inline]] inline TrialEnd TrialWith(R& k, Run& r) {
  r.evaluations += 1;
  const double T = r.T, PI = r.PI, DEFX = r.DEFX, RDEL = r.RDEL;
  r.VL = k.Keep(k.Quotient(RDEL, r.DT, "VL (the time step is 0)"), "VL");
  if (r.VL < kStopVelocity && T > kSettleTime) return TrialEnd::kStopped;

  // Energy of the increment: pressure work less the change of kinetic energy, against the
  // plastic work of the hardening tube wall.
  const double VL = r.VL, VLPREV = r.VLPREV, MASS = r.MASS;
  r.WKIN = k.Keep((VL * VL - VLPREV * VLPREV) * MASS * 0.5, "WKIN");
  r.WKINT = k.Keep(MASS * VL * VL * 0.5, "WKINT");
  const double PRAVG = k.Keep((double(r.PR) + r.PRPREV) * 0.5, "PRAVG");
  // The geometry is a function of DEFX alone: its key is set once all of it is stored, so a
  // fault in between leaves it to be worked out again.
  const bool newGeometry = !r.geometryDone || !SameBits(r.geometryDEFX, r.DEFX);
  if (newGeometry) r.AIN = k.Keep((DEFX * 2 + r.IDT) * PI * r.TubeLength, "AIN");
  const double AIN = r.AIN;
  r.WPM = k.Keep(PRAVG * AIN * RDEL, "WPM");
  r.EPS = TrueStrainWith(k, r.DEFX, r.RDEL, r.RIN);
  r.Strain = k.Keep((double(r.EPS) + r.EPSPREV) * 0.5, "Strain");
  if (newGeometry) {
    r.DMX = k.Keep(DEFX * 2 + r.DMEAN, "DMX");
    r.THKX = k.Keep(k.Quotient(r.VOLW, r.TubeLength * double(r.DMX) * PI, "THKX"), "THKX");
    r.geometryDEFX = r.DEFX;
    r.geometryDone = true;
  }
  const double DMX = r.DMX, THKX = r.THKX;
  const double n = r.HardeningExponent;
  if (r.Strain < 0 && n != std::floor(n)) {
    // A value before may have overflowed: the checked trial says which fault comes first.
    if constexpr (!R::kChecked) return TrialEnd::kAgainChecked;
    throw ProgramError::CalculationFault(
        kIllegalFunctionCall, "Negative strain raised to a fractional hardening exponent");
  }
  r.PYIELD = YieldPressureWith(k, r, THKX, DMX);
  r.WDX = k.Keep(double(r.PYIELD) * AIN * RDEL, "WDX");
  return TrialEnd::kEvaluated;
}

template <typename R>
[[gnu::always_inline]] inline bool TestWith(R& k, Run& r) {
  r.WPK = k.Keep(double(r.WPM) - r.WKIN, "WPK");
  r.RESIDUAL = k.Keep(double(r.WPK) - r.WDX, "the energy residual");
  const double residual = r.RESIDUAL;
  // SGN = residual / |residual|, which is +1 or -1 exactly, and +1 when WPK equals WDX: the
  // residual is then 0, and only then, for two floats that differ are at least the smallest
  // subnormal apart, which their difference rounds to at the least.
  r.SGN = residual >= 0 ? 1.0f : -1.0f;
  // A trial whose kinetic energy takes all of the pressure work (WPK exactly 0) has no
  // relative residual to speak of: unless its plastic work is 0 too, it is off by all of its
  // plastic work, a relative error of 1, and fails like any other trial instead of stopping
  // the run on a division by zero.
  if (r.WPK == 0) {
    r.RELERR = residual == 0 ? 0.0f : 1.0f;
  } else {
    r.RELERR = k.Keep(std::fabs(residual / r.WPK), "RELERR");
  }
  return r.RELERR <= r.Tolerance;
}

// EvaluateTrial.
[[gnu::always_inline]] inline bool Evaluate(Run& r) {
  // The circuit is the same for every trial of a time step: work it out once per step.
  if (!r.circuitDone || !SameBits(r.circuitT, r.T) || !SameBits(r.circuitDEFX, r.DEFX))
    EvaluateCircuit(r);
  Unchecked fast;
  TrialEnd end = TrialWith(fast, r);
  if (end == TrialEnd::kAgainChecked || !std::isfinite(fast.sum)) [[unlikely]] {
    // The geometry is worked out again too: its values are the same, and a fault among them
    // comes at its place.
    r.geometryDone = false;
    r.evaluations -= 1;
    Checked checked;
    end = TrialWith(checked, r);
  }
  if (end == TrialEnd::kStopped) return false;
  r.PRPREV = r.PR;
  return true;
}

// TestTrial.
[[gnu::always_inline]] inline bool Test(Run& r) {
  Unchecked fast;
  const bool accepted = TestWith(fast, r);
  if (std::isfinite(fast.sum)) [[likely]]
    return accepted;
  Checked checked;
  return TestWith(checked, r);
}

}  // namespace vortanx::trial
