// The deformation increment search of one time step, its endings, and the preparation of the
// next step's search.
//
// Each trial moves RDEL by DIR x SGN x DAMP x RPS x FF x RATIO, evaluates it (run_model.h) and
// tests its energy balance; failed trials adjust the step, and the slow-convergence count ends
// a search that does not converge. At that limit a balance search (SearchBalance) looks for an
// increment that meets the tolerance before the run ends with no convergence, and before the
// 99 % rule ends it as complete while the wall is not slowing down. Every search ends:
// accepted, or one of the endings below.
// Before the run's first accepted step the tube may rest (TubeRests): the pressure cannot move
// it yet, and the step is taken without a search.
// The messages of an ending that the search itself shows ("RDEL=", the underflow and the 99 %
// lines) go to `out` here; the run's ending messages are the caller's.
#pragma once

#include "sim/run_model.h"
#include "sim/run_output.h"

namespace vortanx {

// How the increment search of one step ended.
enum class SearchEnd {
  kAccepted,
  kWallStopped,  // an evaluation found the wall at rest after the first 20 us
  kRunaway,      // RDEL ran away below -1E10 m
  kNinetyNine,   // search limit reached with 99 % of the pressure work done (NPTS and T are
                 // back at the last accepted step)
  kSlow,         // search limit reached otherwise
  kUnderflow,    // the search scale underflowed to zero (NPTS and T are back at the last
                 // accepted step)
};

// The balance search at the slow-convergence limit: the increment, searched from the last
// accepted one (RDELP) by doubling or halving until the energy residual changes its sign, then
// by bisection, whose relative error meets the tolerance. Each evaluation is the trial of the
// current step on a copy of `run` (PRPREV as it stands). kStopped: an evaluation met the
// wall-at-rest rule while walking out; kNone: no increment was found.
struct BalanceResult {
  enum Kind { kFound, kStopped, kNone } kind;
  float RDEL;  // the increment found (kFound)
};
BalanceResult SearchBalance(const Run& run);

// The smallest increment a single holds, 1.1754944E-38 m.
inline constexpr float kSmallestIncrement = 1.17549435e-38f;

// Whether the tube rests in the current step (T set) of a run that has not accepted a step yet:
// the trial of kSmallestIncrement, evaluated on a copy with the state as it stands, falls short
// of the plastic work beyond the tolerance (its pressure work less kinetic energy is not
// positive, or its residual is negative with a relative error above the tolerance), so no
// positive increment balances. An evaluation that finds the wall at rest after the first 20 us
// is no rest. On true, `rest` is that copy as the step is shown and recorded: VT, IC, PR and LX
// of the evaluation, the increment, its energies, strain and velocity 0, the totals as they
// stand. REQUIRES: run.NOTFIRST == 0 and run.DEFX == 0.
bool TubeRests(const Run& run, Run& rest);

// Whether the relative error of the latest trial is more than Tolerance times that of the trial
// before: RELERR / PREVERR > Tolerance with the quotient in double. For a positive PREVERR this
// is RELERR > Tolerance x PREVERR, whose product of two floats is exact in double (a quotient of
// floats that is not Tolerance itself lies farther from it than half a unit of a double, so its
// rounding never meets Tolerance): no division in the search's loop. For a PREVERR of 0 or less
// the quotient is taken as before (a PREVERR of 0 is a division by zero).
bool ErrorFallsTooSlowly(const Run& run);

// Searches the increment of step N (T set). On kAccepted the accepted trial's results are in
// `run`. `display`: the display flag (the first step's "STILL SEARCHING" lines).
SearchEnd SearchIncrement(Run& run, int N, bool display, RunOutput& out);

// Between steps: the direction, scale and history of the next step's search, after step N was
// accepted, recorded and displayed.
void PrepareNextStep(Run& run, int N);

}  // namespace vortanx
