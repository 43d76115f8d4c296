/*
 * Turns a parameter set into the working record of a run, then works out the discharge circuit and
 * the magnetic pressure on the tube. The functions pass their values through one Run, so order
 * matters: SetUpRun gives the constants and skin depths, ComputeGeometry needs them for DCOIL, and
 * SetStartValues sets the time, the voltage and the first search increment. EvaluateCircuit fills
 * in the circuit for the present T and DEFX, while a trial and its energy test are handed to the
 * trial namespace. SearchExtremes stands apart and reads only the series it is given.
 */
#include "sim/run_model.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/number_text.h"
#include "platform/program_error.h"
#include "platform/rounding.h"
#include "sim/run_data.h"
#include "sim/trial.h"

namespace vortanx {
namespace {

// Constants of the model, as 32-bit floats (read as doubles they keep their float value).
constexpr double kMicro = 1e-6f;  // 10^-6
constexpr double kMu0Factor = 4e-7f;
constexpr double TAU = 1.15e-5f;    // time constant of the skin-depth shares, s
// The gap area at which LEFF is twice the pitch, since LEFF = (AGAP / AGAP0 + 1) x Pitch.
constexpr double AGAP0 = 0.00119f;  // gap area scale of the effective length, m^2

std::string Named(std::string_view what) { return std::string(what); }

// Square root, raising an illegal function call for a negative argument.
double Sqrt(double a, std::string_view what) {
  // A NaN is not less than 0 and passes this test; its root is NaN too, which the Store around
  // each call refuses.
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

std::string CoilFitFault(const ParameterSet& p) {
  // Rounded to a float just as ComputeGeometry rounds IDT, so the test judges the diameter the run
  // would use. Touching counts as not fitting: a 48 mm coil in a 50 mm tube with a 1 mm wall is
  // refused.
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
  // Converted in place from microhenries, so this must come before LTOT and LFREE, which are in
  // henries.
  r.LBank = Store(r.LBank * kMicro, "LBank");
  r.LCoil = Store(r.LCoil * kMicro, "LCoil");
  r.LTOT = Store(double(r.LBank) + r.LCoil, "LTOT");
  // The tube covers at most the coil's turns: a tube longer than its coil leaves no part of
  // the coil uncovered.
  r.NTUBE = Store(Div(r.TubeLength, r.Pitch, "NTUBE (the coil pitch is 0)"), "NTUBE");
  if (r.NTUBE > r.CoilTurns) r.NTUBE = r.CoilTurns;
  // With 6 of 10 turns covered and LCoil at 2e-6 H, LFREE is 0.4 x 2e-6 = 8e-7 H.
  r.LFREE =
      Store((1 - Div(r.NTUBE, r.CoilTurns, "LFREE (the coil has 0 turns)")) * r.LCoil, "LFREE");
  r.CF = Store(r.CBank * kMicro, "CF");
  const double LTOT = r.LTOT, CF = r.CF, RTOT = r.RTOT;
  // The square of the damped angular frequency. A value of exactly 0 passes Sqrt and gives OMEGA =
  // 0, which then faults as a division by zero in DELC.
  const double ringing = Div(1, CF * LTOT, "OMEGA (CF x LTOT is 0)") -
                         RTOT * Div(RTOT, LTOT * LTOT * 4, "OMEGA (LTOT is 0)");
  r.OMEGA = Store(Sqrt(ringing,
                       "Overdamped circuit: 1/(CF x LTOT) is less than RTOT^2/(4 LTOT^2), "
                       "the circuit does not ring"),
                  "OMEGA");
  r.FREQ = Store(r.OMEGA / (double(r.PI) * 2), "FREQ");
  // Both skin depths belong to this first OMEGA. EvaluateCircuit overwrites OMEGA later but leaves
  // DELC, DELT and FREQ as they are.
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
  // Mean circumference x thickness is the exact ring area, because (ODT^2 - IDT^2) / 4 equals
  // DMEAN x Thickness.
  r.VOLW = Store(double(r.PI) * r.DMEAN * r.TubeLength * r.Thickness, "VOLW");
  r.MASS = Store(double(r.Density) * r.VOLW, "MASS");
}

int RunDataPoints(float TimeSpan, float TimeStep) {
  const double steps = RoundHalfEven(Div(TimeSpan, TimeStep, "DataPoints (the time step is 0)"));
  // Written as a negated range so that a NaN is refused as well. A negative count down to -32768
  // is returned as it is.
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
  // For a step of 0.5 us: 10 x log10(50) - 2 = 14.99, so k is 15.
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
  // TimeStep is still in microseconds here, as the exponent expects; only DT is in seconds. A step
  // of 0.1 gives k = 8, so an InitFactor of 1e-20 makes RPS 1e-12 and RDEL 1e-11.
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

float TrueStrain(float DEFX, float RDEL, float RIN) {
  trial::Checked k;
  return trial::TrueStrainWith(k, DEFX, RDEL, RIN);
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
  // For the default set at T = 5e-7 with no deformation: 5e-8 + 0 + 1.039e-6 = 1.089e-6 H. LCoil
  // enters only through LFREE.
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
  // By the definition of OMEGA the bracket is 1 / (CF x LX), so the denominator equals OMEGA apart
  // from rounding. At T = 0 the numerator is OMEGA too, and VT starts at V0.
  const double denominator = (RTOT * RTOT / LX / LX / 4 + OMEGA * OMEGA) * OMEGA * LX * CF;
  r.VT = Store(Div((std::sin(OMEGA * T) / (LTOT * 2) * RTOT + std::cos(OMEGA * T) * OMEGA) *
                       std::exp(-RTOT / (LX * 2) * T),
                   denominator, "VT") *
                   V0,
               "VT");

  // Magnetic pressure of the coil field on the tube.
  const double HCOIL = Store(r.IC / LEFF, "HCOIL");
  // The field is squared, so a reversed current presses on the tube in the same direction.
  r.PR = Store(MU0 * HCOIL * HCOIL / 2, "PR");

  // These marks hold only T and DEFX. Code that changes another input of the circuit must clear
  // circuitDone, or the old results may be taken as current.
  r.circuitT = r.T;
  r.circuitDEFX = r.DEFX;
  r.circuitDone = true;
}

bool EvaluateTrial(Run& r) { return trial::Evaluate(r); }

float YieldPressure(const Run& r, double THKX, double DMX) {
  trial::Checked k;
  return trial::YieldPressureWith(k, r, THKX, DMX);
}

bool TestTrial(Run& r) { return trial::Test(r); }

// The series counts from 1: s[0] is not read, but s[NPTS + 1] is and must exist. The value before
// a turn is recorded and the mode flips, so maxima and minima alternate. With mode -1, the series
// 1, 3, 2, 5, 4 followed by 0 gives 3, 2, 5. Equal neighbours are no turn.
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
