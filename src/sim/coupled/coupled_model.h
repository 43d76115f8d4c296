// The coupled circuit-tube model: the bank, the coil's turns and the tube's rings as one
// circuit of coupled inductances, integrated in time together with the rigid-plastic motion
// of the tube's segments.
//
// The coil is CoilTurns filaments in series; the tube is M axial segments of K wall layers,
// each (segment, layer) a ring with its own induced current. The inductance matrix L(r)
// depends on the segments' radii r, so the circuit equations
//     d/dt (L(r) i) + R i = e,   e = (V_C, 0, ...),   dV_C/dt = -I / C
// feed the tube's motion back into the circuit, and the magnetic force on a segment,
// F_j = 1/2 i^T (dL/dr_j) i, drives it outward against its flow force 2 pi dz h sigma(eps).
// The tube is symmetric about the coil's centre, so only one half of its segments are
// unknowns. Equations, symbols and units: docs/model.md.
//
// All values in SI units, evaluated in double precision; the recorded series are rounded once
// to 32-bit floats. A run shares nothing with another run: runs on separate threads are safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "params/parameter_set.h"
#include "sim/run_data.h"

namespace vortanx::coupled {

// What a coupled run is asked for beyond the parameter set.
struct Options {
  int segments = 0;         // axial segments M of the tube; 0: the default for the geometry
  int layers = 0;           // wall layers K; 0: the default for the geometry
  double tolerance = 3e-7;  // the integrator's relative tolerance
  bool crowbar = false;     // short the bank at the first zero of its voltage
  double strainLimit = 0;   // forming limit as a true hoop strain; 0: none
  double rateD = 0;         // Cowper-Symonds D, 1/s; 0: no strain-rate term
  double rateP = 0;         // Cowper-Symonds p
  std::string material;     // the material the limit belongs to, for the split message
};

// The largest values the command line and Python take for the options (and the most segments
// a default discretisation makes).
inline constexpr int kMostSegments = 400;
inline constexpr int kMostLayers = 32;
inline constexpr double kMostSolverTolerance = 1e-2;
inline constexpr double kMostStrainLimit = 10;

// The discretisation a run uses: the options' values, or the defaults for the geometry (a
// segment no longer than half the coil's pitch; layers no thicker than a third of the tube's
// skin depth).
struct Discretisation {
  int segments = 0;
  int layers = 0;
};
Discretisation DiscretisationOf(const ParameterSet& set, const Options& options);

// The energy ledger at one moment, J. Bank energy = the sum of all the others.
struct Ledger {
  double bank = 0;           // 1/2 C V0^2, the energy the bank started with
  double capacitor = 0;      // 1/2 C V_C^2, left in the bank
  double magnetic = 0;       // 1/2 i^T L i
  double coilResistive = 0;  // dissipated in RBank + RCoil
  double tubeResistive = 0;  // dissipated in the tube's rings
  double kinetic = 0;        // of the tube's segments
  double plastic = 0;        // work of the flow stress
  double Sum() const {
    return capacitor + magnetic + coilResistive + tubeResistive + kinetic + plastic;
  }
};

// The items of the ledger in the order every report and file gives them: the bank energy,
// then its six shares. `key` names the item in NAME.PRF, `words` in reports (lower case).
struct LedgerItem {
  std::string_view key;
  std::string_view words;
  double Ledger::*value;
};
inline constexpr LedgerItem kLedgerItems[] = {
    {"bank", "bank energy", &Ledger::bank},
    {"capacitor", "left in the bank", &Ledger::capacitor},
    {"magnetic", "magnetic", &Ledger::magnetic},
    {"coil_resistive", "resistive, coil circuit", &Ledger::coilResistive},
    {"tube_resistive", "resistive, tube", &Ledger::tubeResistive},
    {"kinetic", "kinetic", &Ledger::kinetic},
    {"plastic", "plastic", &Ledger::plastic},
};

enum class Ending {
  kEndOfTimeSpan,  // every output point was reached
  kTubeSplits,     // a segment's hoop strain passed the forming limit
};

struct Result {
  Ending ending = Ending::kEndOfTimeSpan;
  int NPTS = 0;        // output points recorded
  int DataPoints = 0;  // output points asked for
  Discretisation discretisation;
  double windingInductance = 0;       // the coil's inductance from its geometry, H
  double coilSkinDepth = 0;           // m
  double tubeSkinDepth = 0;           // m
  std::vector<Ledger> ledger;         // at output points 1 to NPTS (index 0 is point 1)
  Ledger finalLedger;                 // at the end of the run (the split, or the time span)
  std::vector<double> profileZ;       // segment centres along the tube, m (all M segments)
  std::vector<double> profileGrowth;  // final radial growth of each segment, m
  double strainMax = 0;               // largest hoop strain of any segment at the end
  // The split: its time (s), the segment centre (m) and the strain there.
  double splitTime = 0, splitZ = 0, splitStrain = 0;
  // At the output point of the coil current's first peak: the currents of the middle
  // segment's layers, innermost first (A), and the share of the coil's ampere-turns that the
  // whole tube carries, -sum(ring currents) / (CoilTurns I).
  std::vector<double> middleLayerCurrentsAtPeak;
  double tubeShareAtPeak = 0;
  long rhsEvaluations = 0;
  long steps = 0;
};

// Runs the coupled model for `set`, recording VT, IC, PR, VL, DX, LX at the output points
// n x TimeStep, n = 1 .. DataPoints, into indices 1 .. NPTS of `data` (trailers are not
// written). Throws ProgramError 9 for more than 1005 output points and 5 when the set cannot
// be modelled (no turns, a tube that does not surround the coil, a failure of the integrator).
Result RunCoupled(const ParameterSet& set, const Options& options, RunData& data);

// "the tube splits at T us in segment z = Z mm: hoop strain S above the limit L of MATERIAL"
// for a run that ended so.
std::string SplitMessage(const Result& result, const Options& options);

}  // namespace vortanx::coupled
