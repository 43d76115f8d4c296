#include "sim/run_model.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/number_text.h"
#include "platform/program_error.h"
#include "platform/rounding.h"
#include "sim/run_data.h"

namespace vortanx {
namespace {

// Constants of the model, as 32-bit floats (read as doubles they keep their float value).
constexpr double kMicro = 1e-6f;  // 10^-6
constexpr double kMu0Factor = 4e-7f;
constexpr double TAU = 1.15e-5f;    // time constant of the skin-depth shares, s
constexpr double AGAP0 = 0.00119f;  // gap area scale of the effective length, m^2
constexpr double kStopVelocity = 1e-15f;
constexpr double kSettleTime = 2e-5f;  // 20 us
constexpr double kSeriesLimit = 0.1f;

std::string Named(std::string_view what) { return std::string(what); }

// Square root, raising an illegal function call for a negative argument.
double Sqrt(double a, std::string_view what) {
  if (a < 0) throw ProgramError::CalculationFault(kIllegalFunctionCall, Named(what));
  return std::sqrt(a);
}

}  // namespace

void ThrowOverflow(std::string_view what) {
  throw ProgramError::CalculationFault(kOverflow, "Overflow: " + Named(what) + " is out of range");
}

void ThrowDivisionByZero(std::string_view what) {
  throw ProgramError::CalculationFault(kDivisionByZero, "Division by zero in " + Named(what));
}

bool RoundsSurely(double value, float stored) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(stored) & 0x7fffffffu;
  const std::uint32_t biased = bits >> 23;
  if (biased < 2 || biased > 253) return false;
  // The gap to the next float up is 2^(e - 23); the one down is the same, or half of it when
  // the float is a power of two. The nearer halfway point lies half the smaller gap away.
  const double gap = std::bit_cast<double>(std::uint64_t(biased - 150 + 1023) << 52);
  const double halfGap = (bits & 0x7fffffu) == 0 ? gap / 4 : gap / 2;
  const double a = std::fabs(value);
  return std::fabs(a - std::bit_cast<float>(bits)) + a * 0x1p-46 < halfGap;
}

std::string CoilFitFault(const ParameterSet& p) {
  const float bore = Store(p.ODT - double(p.Thickness) * 2, "IDT");
  if (p.ODC < bore) return {};
  const auto mm = [](float m) { return NumberItem(Store(double(m) * 1000, "a diameter")); };
  return "The coil does not fit in the tube: its outside diameter ODC of " + mm(p.ODC) +
         " mm is not less than the tube's inside diameter ODT - 2 x Thickness of " + mm(bore) +
         " mm";
}

void SetUpRun(Run& r, const ParameterSet& p) {
  if (std::string fault = CoilFitFault(p); !fault.empty())
    throw ProgramError::CalculationFault(kIllegalFunctionCall, std::move(fault));
  r.PI = 3.14159f;
  r.MU0 = Store(kMu0Factor * r.PI, "MU0");

  r.VBank = p.VBank;
  r.CBank = p.CBank;
  r.RBank = p.RBank;
  r.LBank = p.LBank;
  r.CoilTurns = p.CoilTurns;
  r.ODC = p.ODC;
  r.Pitch = p.Pitch;
  r.RHOC = p.RHOC;
  r.RCoil = p.RCoil;
  r.LCoil = p.LCoil;
  r.TubeLength = p.TubeLength;
  r.ODT = p.ODT;
  r.Thickness = p.Thickness;
  r.Density = p.Density;
  r.RHOT = p.RHOT;
  r.Strength = p.Strength;
  r.InitialCond = p.InitialCond;
  r.HardeningExponent = p.HardeningExponent;
  r.strainPower = StrainPowerFor(r.HardeningExponent);
  r.Tolerance = p.Tolerance;
  r.TimeStep = p.TimeStep;
  r.TimeSpan = p.TimeSpan;
  r.InitFactor = p.InitFactor;

  r.DataPoints = RunDataPoints(r.TimeSpan, r.TimeStep);
  r.V0 = r.VBank;
  r.RTOT = Store(double(r.RBank) + r.RCoil, "RTOT");
  r.LBank = Store(r.LBank * kMicro, "LBank");
  r.LCoil = Store(r.LCoil * kMicro, "LCoil");
  r.LTOT = Store(double(r.LBank) + r.LCoil, "LTOT");
  // The tube covers at most the coil's turns: a tube longer than its coil leaves no part of
  // the coil uncovered.
  r.NTUBE = Store(Div(r.TubeLength, r.Pitch, "NTUBE (the coil pitch is 0)"), "NTUBE");
  if (r.NTUBE > r.CoilTurns) r.NTUBE = r.CoilTurns;
  r.LFREE =
      Store((1 - Div(r.NTUBE, r.CoilTurns, "LFREE (the coil has 0 turns)")) * r.LCoil, "LFREE");
  r.CF = Store(r.CBank * kMicro, "CF");
  const double LTOT = r.LTOT, CF = r.CF, RTOT = r.RTOT;
  const double ringing = Div(1, CF * LTOT, "OMEGA (CF x LTOT is 0)") -
                         RTOT * Div(RTOT, LTOT * LTOT * 4, "OMEGA (LTOT is 0)");
  r.OMEGA = Store(Sqrt(ringing,
                       "Overdamped circuit: 1/(CF x LTOT) is less than RTOT^2/(4 LTOT^2), "
                       "the circuit does not ring"),
                  "OMEGA");
  r.FREQ = Store(r.OMEGA / (double(r.PI) * 2), "FREQ");
  r.DELC = Store(Sqrt(Div(r.RHOC, double(r.MU0) * r.OMEGA, "DELC (OMEGA is 0)") * 2,
                      "Negative coil resistivity: no skin depth DELC"),
                 "DELC");
  r.DELT = Store(Sqrt(Div(r.RHOT, double(r.MU0) * r.OMEGA, "DELT (OMEGA is 0)") * 2,
                      "Negative tube resistivity: no skin depth DELT"),
                 "DELT");
}

void ComputeGeometry(Run& r) {
  r.DCOIL = Store(r.ODC - double(r.DELC) * 2, "DCOIL");
  r.IDT = Store(r.ODT - double(r.Thickness) * 2, "IDT");
  r.RIN = Store(double(r.IDT) / 2, "RIN");
  r.DMEAN = Store(double(r.ODT) - r.Thickness, "DMEAN");
  r.VOLW = Store(double(r.PI) * r.DMEAN * r.TubeLength * r.Thickness, "VOLW");
  r.MASS = Store(double(r.Density) * r.VOLW, "MASS");
}

int RunDataPoints(float TimeSpan, float TimeStep) {
  const double steps = RoundHalfEven(Div(TimeSpan, TimeStep, "DataPoints (the time step is 0)"));
  if (!(steps >= -32768 && steps <= 32767))
    throw ProgramError::CalculationFault(
        kOverflow, "Overflow: too many data points (TimeSpan / TimeStep is " +
                       NumberItem(static_cast<float>(steps)) + ", a run holds at most " +
                       std::to_string(kMostRunSteps) + ")");
  return static_cast<int>(steps);
}

int StartScaleExponent(float TimeStep) {
  const double hundredSteps = 100 * double(TimeStep);
  if (hundredSteps <= 0)
    throw ProgramError::CalculationFault(kIllegalFunctionCall,
                                         "Logarithm of a time step that is not positive");
  return RoundToInt16(10 * std::log10(hundredSteps) - 2);
}

void SetStartValues(Run& r) {
  r.RPS = r.InitFactor;
  r.FF = 1;
  r.DAMP = 1;
  r.SGN = 1;
  r.SGNPREV = 1;
  r.DIR = 1;
  r.RATIO = 1;
  r.PREVERR = 0.01f;
  const int k = StartScaleExponent(r.TimeStep);
  r.RPS = Store(std::pow(10.0, k) * r.RPS, "RPS");
  r.RDELP = r.RPS;
  r.RDELPP = r.RPS;
  r.RDEL = Store(double(r.RPS) * 10, "RDEL");
  r.DT = Store(r.TimeStep * kMicro, "DT");

  r.T = 0;
  r.DEFX = 0;
  r.VLPREV = 0;
  r.vlBeforeLast = 0;
  r.PRPREV = 0;
  r.EPSPREV = 0;
  r.WPMT = 0;
  r.WDXT = 0;
  r.VT = r.V0;
  r.NOTFIRST = 0;
  r.SLOWCNT = 0;
  r.TLAST = 0;
  r.NPTS = 0;
}

namespace {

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
  if (const float stored = static_cast<float>(paired); RoundsSurely(paired, stored)) return stored;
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
    if (RoundsSurely(value, stored)) return stored;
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
  const bool newGeometry = !r.geometryDone || r.geometryDEFX != r.DEFX;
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
  // SGN = residual / |residual|, which is +1 or -1 exactly.
  r.SGN = r.WPK == r.WDX || residual > 0 ? 1.0f : -1.0f;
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

}  // namespace

float TrueStrain(float DEFX, float RDEL, float RIN) {
  Checked k;
  return TrueStrainWith(k, DEFX, RDEL, RIN);
}

// The circuit part of an evaluation: the circuit and the magnetic pressure at time T with the
// deformation DEFX, which do not depend on the trial increment.
void EvaluateCircuit(Run& r) {
  const double T = r.T, PI = r.PI, MU0 = r.MU0, RTOT = r.RTOT, LTOT = r.LTOT, CF = r.CF, V0 = r.V0,
               DEFX = r.DEFX;

  // Skin depths grow in from zero with the time constant TAU; the current sheets sit half a
  // skin depth inside the conductors.
  const double g = Store(1 - std::exp(-T / TAU), "g");
  const double SKC = Store(g * r.DELC * 0.5, "SKC");
  const double SKT = Store(g * r.DELT * 0.5, "SKT");
  const double DCE = Store(r.DCOIL - SKC, "DCE");
  const double DTE = Store((SKT * 2 + r.IDT) + DEFX * 2, "DTE");

  // Inductance of the gap between the current sheets.
  r.AGAP = Store((DTE * DTE - DCE * DCE) * PI / 4, "AGAP");
  const double AGAP = r.AGAP;
  r.LEFF = Store((AGAP / AGAP0 + 1) * r.Pitch, "LEFF");
  const double LEFF = r.LEFF;
  r.LGAP = Store(Div(MU0 * r.CoilTurns * AGAP, LEFF, "LGAP (LEFF is 0)"), "LGAP");
  r.LX = Store(double(r.LBank) + r.LFREE + r.LGAP, "LX");
  const double LX = r.LX;

  // The series R-L-C discharge from time zero with the present inductance.
  const double ringing =
      Div(1, CF * LX, "OMEGA (CF x LX is 0)") - RTOT * Div(RTOT, LX * LX * 4, "OMEGA (LX is 0)");
  r.OMEGA = Store(Sqrt(ringing,
                       "Overdamped circuit: 1/(CF x LX) is less than RTOT^2/(4 LX^2), "
                       "the circuit does not ring"),
                  "OMEGA");
  const double OMEGA = r.OMEGA;
  r.IC =
      Store(Div(std::sin(OMEGA * T) * std::exp(-RTOT * T / LX), OMEGA * LX, "IC (OMEGA is 0)") * V0,
            "IC");
  const double denominator = (RTOT * RTOT / LX / LX / 4 + OMEGA * OMEGA) * OMEGA * LX * CF;
  r.VT = Store(Div((std::sin(OMEGA * T) / (LTOT * 2) * RTOT + std::cos(OMEGA * T) * OMEGA) *
                       std::exp(-RTOT / (LX * 2) * T),
                   denominator, "VT") *
                   V0,
               "VT");

  // Magnetic pressure of the coil field on the tube.
  const double HCOIL = Store(r.IC / LEFF, "HCOIL");
  r.PR = Store(MU0 * HCOIL * HCOIL / 2, "PR");

  r.circuitT = r.T;
  r.circuitDEFX = r.DEFX;
  r.circuitDone = true;
}

bool EvaluateTrial(Run& r) {
  // The circuit is the same for every trial of a time step: work it out once per step.
  if (!r.circuitDone || r.circuitT != r.T || r.circuitDEFX != r.DEFX) EvaluateCircuit(r);
  const bool geometryDone = r.geometryDone;
  const float geometryDEFX = r.geometryDEFX;
  Unchecked fast;
  TrialEnd end = TrialWith(fast, r);
  if (end == TrialEnd::kAgainChecked || !std::isfinite(fast.sum)) [[unlikely]] {
    r.geometryDone = geometryDone;
    r.geometryDEFX = geometryDEFX;
    r.evaluations -= 1;
    Checked checked;
    end = TrialWith(checked, r);
  }
  if (end == TrialEnd::kStopped) return false;
  r.PRPREV = r.PR;
  return true;
}

float YieldPressure(const Run& r, double THKX, double DMX) {
  Checked k;
  return YieldPressureWith(k, r, THKX, DMX);
}

bool TestTrial(Run& r) {
  Unchecked fast;
  const bool accepted = TestWith(fast, r);
  if (std::isfinite(fast.sum)) [[likely]]
    return accepted;
  Checked checked;
  return TestWith(checked, r);
}

Extremes SearchExtremes(const float* s, int NPTS, int mode) {
  constexpr int kListSize = 30;
  float list[kListSize] = {};
  int next = 0;
  for (int i = 1; i <= NPTS; ++i) {
    const float a = s[i], b = s[i + 1];
    if (mode == -1 && a > b) {
      if (next < kListSize) list[next++] = a;
      mode = 0;
    } else if (mode == 0 && a < b) {
      if (next < kListSize) list[next++] = a;
      mode = -1;
    }
  }
  return Extremes{{list[0], list[1], list[2]}};
}

}  // namespace vortanx
