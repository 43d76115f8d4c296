// The start-factor finder: runs that never get going are run again with other start factors.
//
// The increment search starts from a scale derived from InitFactor; a set whose first
// increment lies decades away from it ends with "NO CONVERGENCE" in its first steps. Once a
// run has started, its results hardly depend on the factor, so trying the factor a decade at
// a time, nearest first, finds the run the set describes.
#pragma once

#include <vector>

#include "params/parameter_set.h"
#include "sim/memory_run.h"
#include "sim/run_data.h"

namespace vortanx {

// True for a run that ended with no convergence before its third accepted step.
bool FailedToStart(RunEnding ending, int NPTS);

// The factors the finder tries after `InitFactor`, in order: InitFactor x 10^j for
// j = -1, 1, -2, 2, ... up to 30 decades each way, as a parameter file holds each one, while
// it stays a normal single-precision number (each direction stops at the first that does not).
std::vector<float> StartFactorCandidates(float InitFactor);

struct FoundStart {
  MemoryRunResult run;   // the run kept (the first one when no factor starts the set)
  float InitFactor = 0;  // the factor of that run
  int runs = 0;          // runs made, the first included
};

// Runs `set` in memory; when it fails to start, runs it again with each candidate factor and
// keeps the first run that does not fail to start. A candidate whose run meets an arithmetic
// fault is passed over. `data` holds the series of the run kept. Throws what the first run
// throws.
FoundStart RunWithStartFinder(ParameterSet set, RunData& data);

}  // namespace vortanx
