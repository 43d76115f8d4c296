#include "sim/increment_search.h"

#include <cfloat>
#include <cmath>

#include "sim/calculation_report.h"
#include "sim/trial.h"

namespace vortanx {
namespace {

constexpr double kSettleTime = 2e-5f;  // 20 us
constexpr int kSlowLimit = 50;

// A 32-bit value below the smallest normal single has underflowed: it counts as 0.
bool Underflowed(float value) { return std::fabs(value) < FLT_MIN; }

// Everything a pass of trials starts from within one step (RATIO, DIR and the history are fixed
// for the step, PRPREV is the pressure after the step's first evaluation).
struct PassStart {
  float RDEL, RPS, FF, DAMP, SGN, SGNPREV, PREVERR, SLOWCNT, PRPREV;
  bool operator==(const PassStart&) const = default;
};

// Finds a search that has entered a cycle of passes, of any length (Brent's method: the pass
// start is compared with one saved at pass 1, 2, 4, 8, ...). A search that ends never cycles,
// so no run that ended before is touched.
class RepeatCheck {
 public:
  bool Repeats(const Run& r) {
    const PassStart now{r.RDEL,    r.RPS,     r.FF,      r.DAMP,  r.SGN,
                        r.SGNPREV, r.PREVERR, r.SLOWCNT, r.PRPREV};
    if (passes_ > 0 && now == saved_) return true;
    if (passes_ == power_) {
      saved_ = now;
      power_ *= 2;
      passes_ = 0;
    }
    ++passes_;
    return false;
  }

 private:
  PassStart saved_{};
  long passes_ = 0;
  long power_ = 1;
};

// After a failed trial: grow the step in the first time step, or cut it on a sign change.
// Returns true for a cut, which ends the pass.
bool Adjust(Run& r, int trial, bool display, RunOutput& out) {
  const bool under = r.SGN > 0;  // WDX < WPK
  const bool signChange = r.SGN + r.SGNPREV == 0;
  if (r.NOTFIRST == 0 && r.DEFX == 0) {
    if (trial == 1) {
      if (display) out.Print("\n  STILL SEARCHING FOR INITIAL STARTING POINT\n\n");
      return false;
    }
    if (under && r.DAMP == 1) {
      r.FF = Store(double(r.FF) * 10, "FF");
      return false;
    }
  }
  bool cut;
  if (r.DIR != -1) {
    cut = signChange && !(trial == 1 && under);
  } else {
    cut = signChange && !(trial == 1 && !under);
  }
  if (cut) r.DAMP = Store(double(r.DAMP) * 0.25, "DAMP");
  return cut;
}

// One evaluation of the balance search: the trial of increment x on a copy of the run, so
// that PRPREV and every other quantity of the run stay as they are.
struct Balance {
  bool stopped = false;  // the wall-at-rest rule ended the evaluation
  bool within = false;   // the relative error meets the tolerance
  float residual = 0;    // (WPM - WKIN) - WDX
};

Balance Evaluate(const Run& r, float x) {
  Run trial = r;
  trial.RDEL = x;
  Balance b;
  if (!EvaluateTrial(trial)) {
    b.stopped = true;
    return b;
  }
  b.within = TestTrial(trial);
  b.residual = trial.RESIDUAL;
  return b;
}

}  // namespace

bool ErrorFallsTooSlowly(const Run& r) {
  if (r.PREVERR > 0) return double(r.RELERR) > double(r.Tolerance) * r.PREVERR;
  return Div(r.RELERR, r.PREVERR, "the convergence test") > r.Tolerance;
}

BalanceResult SearchBalance(const Run& r) {
  constexpr int kMostMidpoints = 400;
  float x = r.RDELP;
  Balance b = Evaluate(r, x);
  if (b.stopped) return {BalanceResult::kStopped, 0};
  if (b.within) return {BalanceResult::kFound, x};
  // Walk out from the last accepted increment until the residual changes its sign.
  float lo, hi;
  if (b.residual > 0) {
    for (;;) {
      const float prev = x;
      x = Store(double(x) * 2, "RDEL");
      b = Evaluate(r, x);
      if (b.stopped) return {BalanceResult::kStopped, 0};
      if (b.within) return {BalanceResult::kFound, x};
      if (b.residual < 0) {
        lo = prev, hi = x;
        break;
      }
    }
  } else {
    for (;;) {
      const float prev = x;
      x = Store(double(x) / 2, "RDEL");
      if (x == 0) return {BalanceResult::kNone, 0};
      b = Evaluate(r, x);
      if (b.stopped) return {BalanceResult::kStopped, 0};
      if (b.within) return {BalanceResult::kFound, x};
      if (b.residual > 0) {
        lo = x, hi = prev;
        break;
      }
    }
  }
  // Bisect [lo, hi], geometrically while the bracket spans more than a factor of 4.
  for (int i = 0; i < kMostMidpoints; ++i) {
    const float mid = double(hi) / lo > 4 ? Store(std::sqrt(double(lo) * hi), "RDEL")
                                          : Store((double(lo) + hi) / 2, "RDEL");
    if (mid == lo || mid == hi) break;
    b = Evaluate(r, mid);
    if (b.within && !b.stopped) return {BalanceResult::kFound, mid};
    if (b.stopped || b.residual > 0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return {BalanceResult::kNone, 0};
}

namespace {

// The 99 % rule's ending: the step being solved is dropped.
SearchEnd NinetyNinePercent(Run& r, RunOutput& out) {
  out.Print("\n SOLUTION > 99% COMPLETE\n");
  r.NPTS -= 1;
  r.T = r.TLAST;
  return SearchEnd::kNinetyNine;
}

// Whether the wall slows down: the velocity of the last accepted step is below that of the step
// before it by more than the tolerance. An increment that meets the energy balance within the
// tolerance gives the step's velocity only to about that fraction; while the tube creeps at its
// yield pressure two steps can differ by that much either way.
bool WallSlowsDown(const Run& r) {
  return double(r.VLPREV) < double(r.vlBeforeLast) * (1 - double(r.Tolerance));
}

// The search has reached its slow-convergence limit. With 99 % of the pressure work done (after
// the second step) while the wall slows down, the run is complete. Otherwise the balance search:
// its increment is accepted, a wall found at rest ends the run as complete; without a result the 99
// % rule still ends the run as complete where it holds, else there is no convergence. (A wall that
// still speeds up has only crept so far: its plastic work matches the pressure work step by
// step, so the 99 % rule holds without the deformation being done.)
SearchEnd SlowConvergenceLimit(Run& r, int N, RunOutput& out) {
  const bool ninetyNine = double(r.WPMT) * 0.99f < r.WDXT && N > 2;
  if (ninetyNine && WallSlowsDown(r)) return NinetyNinePercent(r, out);
  const BalanceResult balance = SearchBalance(r);
  if (balance.kind == BalanceResult::kStopped) return SearchEnd::kWallStopped;
  if (balance.kind == BalanceResult::kFound) {
    // Evaluated once more as an ordinary trial, which meets the tolerance as it did above.
    r.RDEL = balance.RDEL;
    if (!EvaluateTrial(r)) return SearchEnd::kWallStopped;
    TestTrial(r);
    return SearchEnd::kAccepted;
  }
  if (ninetyNine) return NinetyNinePercent(r, out);
  return SearchEnd::kSlow;
}

}  // namespace

bool TubeRests(const Run& r, Run& rest) {
  rest = r;
  rest.RDEL = kSmallestIncrement;
  if (!EvaluateTrial(rest)) return false;
  const float WPK = Store(double(rest.WPM) - rest.WKIN, "WPK");
  const float residual = Store(double(WPK) - rest.WDX, "the energy residual");
  if (!(residual < 0)) return false;
  if (WPK > 0 && !(Store(std::fabs(double(residual) / WPK), "RELERR") > r.Tolerance)) return false;
  rest.RDEL = rest.Strain = rest.WPM = rest.WKIN = rest.WPK = rest.WDX = rest.VL = rest.WKINT = 0;
  return true;
}

SearchEnd SearchIncrement(Run& r, int N, bool display, RunOutput& out) {
  RepeatCheck repeat;
  // From the fourth step on the trials move by the growth of the last accepted increments,
  // which stays the same through the step.
  if (N > 3) r.RATIO = Store(Div(r.RDELP, r.RDELPP, "RATIO"), "RATIO");
  for (;;) {  // passes of up to four trials
    // A pass that starts where an earlier one of this step started repeats it exactly, and so
    // would every pass after it: the search can never converge.
    if (repeat.Repeats(r)) return SlowConvergenceLimit(r, N, out);
    bool cut = false;
    for (int trial = 1; trial <= 4 && !cut; ++trial) {
      for (;;) {
        // DIR x SGN x DAMP x RPS x FF x RATIO + RDEL. DIR and SGN are +1 or -1, and a change of
        // sign commutes with rounding, so their product may come last: the step's size does
        // not wait for the sign of the latest residual.
        const double size = double(r.DAMP) * r.RPS * r.FF * r.RATIO;
        r.RDEL = Store(double(r.DIR) * r.SGN * size + r.RDEL, "RDEL");
        if (r.RDEL < -1e10f && r.T > kSettleTime) {
          ReportLine line;
          line << "RDEL=" << r.RDEL;
          Show(out, line);
          return SearchEnd::kRunaway;
        }
        if (r.RDEL > 0) break;
        // A non-positive increment is never evaluated: start again from a tenth of the
        // scale, with the scale shrunk a hundredfold, until the update stays positive.
        r.RDEL = Store(std::fabs(double(r.RPS) / 10), "RDEL");
        r.RPS = Store(double(r.RPS) / 100, "RPS");
        r.FF = 1;
        r.DAMP = 1;
        if (Underflowed(r.RDEL) && Underflowed(r.RPS)) {
          out.Print("\n  !!!! RDEL<1E-38 !!!!\n");
          r.T = r.TLAST;
          r.NPTS -= 1;
          return SearchEnd::kUnderflow;
        }
      }
      if (!trial::Evaluate(r)) return SearchEnd::kWallStopped;
      if (trial::Test(r)) return SearchEnd::kAccepted;
      cut = Adjust(r, trial, display, out);

      if (ErrorFallsTooSlowly(r)) r.SLOWCNT = Store(r.SLOWCNT + 1.0, "SLOWCNT");
      if (r.SLOWCNT >= kSlowLimit) return SlowConvergenceLimit(r, N, out);
      r.SGNPREV = r.SGN;
      r.PREVERR = r.RELERR;
    }
    // End of a pass: four failed trials or a cut.
    const bool under = r.SGN > 0;
    if (under && r.DIR == 1 && r.DAMP == 1) {
      r.FF = Store(double(r.FF) * 10, "FF");
    } else if (!under && r.DIR == -1 && !cut) {
      r.FF = Store(double(r.FF) * 2, "FF");
    }
  }
}

void PrepareNextStep(Run& r, int N) {
  if (r.RDELP == r.RDEL) r.RDELP = Store(double(r.RDELP) * 1.0000001, "RDELP");
  const double change = double(r.RDEL) - r.RDELP;
  r.DIR = Store(Div(change, std::fabs(change), "DIR"), "DIR");
  const float oldRPS = r.RPS;
  r.RPS = Store((double(r.RDEL) - r.RDELP) * 1.2f, "RPS");
  // A scale that collapses a hundredfold goes on with the old scale's size in the falling
  // direction: DIR x RPS stays positive, so the next trials move towards a smaller increment.
  // (The old scale may itself have been negative, after increments that were already
  // shrinking; taking it as it is would turn the search away from its root for good.)
  if (std::fabs(Div(oldRPS, r.RPS, "the scale change")) > 100 && r.T > kSettleTime) {
    r.RPS = -std::fabs(oldRPS);
    r.DIR = -1;
  }
  if (N == 1) {
    r.RDELPP = r.RDEL;
    r.RDELP = r.RDEL;
  } else {
    r.RDELPP = r.RDELP;
    r.RDELP = r.RDEL;
  }
  r.EPSPREV = r.EPS;
  r.TLAST = r.T;
  r.SGN = 1;
  r.SGNPREV = 1;
  r.DAMP = 1;
  r.NOTFIRST = 1;
  r.SLOWCNT = 0;
}

}  // namespace vortanx
