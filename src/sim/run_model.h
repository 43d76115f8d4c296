// The forming model of one run: its working record and the procedures that update it.
//
// Every working quantity is a 32-bit float. Each formula is evaluated in double precision from
// the float values, in the written order of its operations, and rounded once to float where
// its result is stored (Store). Two of them are worked out by a shorter way where the float it
// gives is certain to be the written form's, and as written elsewhere: the flow stress's power of
// the strain (StrainPower, YieldPressure) and the strain's series (TrueStrain); see
// RoundsSurely. An arithmetic fault is raised where it arises: the square root
// of a negative number as ProgramError 5, a division by zero as 11, a result that overflows a
// float or is not finite as 6, each with a detail text that names the quantity. All of them are
// calculation faults (ProgramError::CalculationFault): they end the run, not the program.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "params/parameter_set.h"
#include "sim/strain_power.h"

namespace vortanx {

// The working record of one run.
struct Run {
  // Parameter values as read, then converted to SI units where the run needs it
  // (LBank and LCoil in henries; CBank stays in microfarads, TimeStep and TimeSpan in us).
  float VBank = 0, CBank = 0, RBank = 0, LBank = 0, CoilTurns = 0, ODC = 0, Pitch = 0, RHOC = 0,
        RCoil = 0, LCoil = 0, TubeLength = 0, ODT = 0, Thickness = 0, Density = 0, RHOT = 0,
        Strength = 0, InitialCond = 0, HardeningExponent = 0, Tolerance = 0, TimeStep = 0,
        TimeSpan = 0, InitFactor = 0;
  int DataPoints = 0;  // time steps of the run (16-bit)

  // Derived constants.
  float PI = 0, MU0 = 0, V0 = 0, RTOT = 0, LTOT = 0, NTUBE = 0, LFREE = 0, CF = 0, OMEGA = 0,
        FREQ = 0, DELC = 0, DELT = 0, DCOIL = 0, IDT = 0, RIN = 0, DMEAN = 0, VOLW = 0, MASS = 0,
        DT = 0;

  // Run state carried from step to step.
  float T = 0;             // time of the current step, s
  float DEFX = 0;          // accumulated radial deformation, m
  float VLPREV = 0;        // wall velocity of the last accepted step
  float vlBeforeLast = 0;  // wall velocity of the accepted step before the last (0 before it)
  float PRPREV = 0;        // magnetic pressure of the previous evaluation
  float EPSPREV = 0;       // true strain at the end of the last accepted step
  float WPMT = 0;          // pressure work over the accepted steps, J
  float WDXT = 0;          // plastic work over the accepted steps, J

  // Results of the latest evaluation of a trial increment.
  float AGAP = 0, LEFF = 0, LGAP = 0, LX = 0, IC = 0, VT = 0, PR = 0, VL = 0, WKIN = 0, WKINT = 0,
        WPM = 0, EPS = 0, Strain = 0, PYIELD = 0, WDX = 0;

  // The time and deformation of the latest circuit evaluation (EvaluateCircuit), which all
  // trials of one time step share.
  float circuitT = 0, circuitDEFX = 0;
  bool circuitDone = false;
  // The inner surface, mean diameter and wall thickness of the tube expanded by DEFX, which
  // all trials of one time step share too (worked out by the first trial that needs them).
  float AIN = 0, DMX = 0, THKX = 0;
  float geometryDEFX = 0;
  bool geometryDone = false;
  long evaluations = 0;  // trial evaluations so far, for the benchmarks
  // The tables of Strain^HardeningExponent (null: the library's pow throughout).
  std::shared_ptr<const StrainPower> strainPower;

  // Test of the latest trial.
  float WPK = 0, RESIDUAL = 0, RELERR = 0;

  // Increment search.
  float RDEL = 0, RPS = 0, FF = 1, DAMP = 1, DIR = 1, SGN = 1, SGNPREV = 1, RATIO = 1, RDELP = 0,
        RDELPP = 0;
  int NOTFIRST = 0;
  float PREVERR = 0;  // relative error of the previous failed trial
  float SLOWCNT = 0;  // failed trials of this step whose error did not fall enough
  float TLAST = 0;    // time of the last accepted step
  int NPTS = 0;       // point count
};

// The faults, raised out of line so that the checks stay cheap.
[[noreturn]] void ThrowOverflow(std::string_view what);
[[noreturn]] void ThrowDivisionByZero(std::string_view what);

// Rounds a formula's value to the float it is stored as. Throws ProgramError 6 naming `what`
// when the value is not finite or too large for a float (from FLT_MAX plus half a unit in the
// last place, which rounds to infinity).
inline float Store(double value, std::string_view what) {
  if (!(std::fabs(value) < 0x1.ffffffp+127)) [[unlikely]]
    ThrowOverflow(what);
  return static_cast<float>(value);
}

// a / b in double precision. Throws ProgramError 11 naming `what` when b is 0.
inline double Div(double a, double b, std::string_view what) {
  if (b == 0) [[unlikely]]
    ThrowDivisionByZero(what);
  return a / b;
}

// "" when the coil fits inside the tube (ODC less than ODT - 2 x Thickness), else the one-line
// message that refuses the set, naming both diameters in millimetres.
std::string CoilFitFault(const ParameterSet& set);

// Refuses a set whose coil does not fit inside its tube (CoilFitFault) with a calculation
// fault, code 5, before anything is computed. Then takes the parameter values and computes
// DataPoints, V0, RTOT, the inductances in henries, LTOT, NTUBE (at most CoilTurns), LFREE, CF,
// OMEGA, FREQ, DELC and DELT, in this order (the constants the verification list shows). PI
// and MU0 come first.
void SetUpRun(Run& run, const ParameterSet& set);
// DCOIL, IDT, RIN, DMEAN, VOLW and MASS (computed after the verification list).
void ComputeGeometry(Run& run);

// DataPoints: TimeSpan / TimeStep rounded half to even, a 16-bit integer. Throws a
// calculation fault: 11 for a time step of 0, 6 "too many data points" beyond 32767.
int RunDataPoints(float TimeSpan, float TimeStep);

// The start scale exponent k of the increment search: 10 log10(100 TimeStep) - 2, rounded
// half to even (TimeStep in us).
int StartScaleExponent(float TimeStep);
// The start values of the increment search and DT.
void SetStartValues(Run& run);

// True strain at a relative radial growth: the logarithm from x = 0.1 up, below it the
// six-term series of ln(1 + x).
float TrueStrain(float DEFX, float RDEL, float RIN);

// Whether every double within 2^-46 of `value`'s size rounds to the same float as `value`: the
// halfway point between the floats around it lies more than 128 units of the double's last place
// off (2^-46 of a double is less than 128 of its units). The 29 bits of the double below a
// float's precision tell: a halfway point is where they read 2^28, and the floats' gap halves
// only below a power of two, 2^27 units away. Values that round near the ends of the normal
// range count as uncertain.
inline bool RoundsSurely(double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  // The binades of the floats of biased exponent 2 to 253: doubles of 1023 - 125 to 1023 + 126.
  const std::uint64_t biased = (bits >> 52) & 0x7ff;
  if (biased - (1023 - 125) > 251) return false;
  const std::uint64_t below = bits & 0x1fffffff;
  return below - (0x10000000 - 128) > 256;  // |below - 2^28| > 128
}

// The yield pressure PYIELD = Strain^HardeningExponent x THKX x Strength / DMX x 2 of the run's
// Strain, stored: from the run's strainPower tables where the stored float is certain from them,
// else with the library's pow. The same float either way.
float YieldPressure(const Run& run, double THKX, double DMX);

// The circuit part of an evaluation: inductance, current, voltage and pressure at T and DEFX.
void EvaluateCircuit(Run& run);
// Evaluates the trial increment RDEL at time T (the circuit only when T or DEFX changed since
// the last evaluation, since it does not depend on RDEL). Returns false when the wall has stopped
// (VL below 1E-15 m/s after the first 20 us): the evaluation ends there and the run ends as
// deformation complete.
bool EvaluateTrial(Run& run);
// The energy balance test of the latest evaluation: true when it is accepted.
bool TestTrial(Run& run);

// The extremes search over series s(1..NPTS + 1): entries of turning points, starting in
// mode 0 (looking for a minimum) or -1 (looking for a maximum). Gives EXT[0..2], the first
// three (0 where there are fewer); turning points after the 30th are ignored.
struct Extremes {
  float EXT[3] = {0, 0, 0};
};
Extremes SearchExtremes(const float* s, int NPTS, int mode);

}  // namespace vortanx
