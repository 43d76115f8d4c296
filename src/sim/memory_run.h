// A forming run of a parameter set held in memory, for design studies and the start-factor
// finder.
//
// The calculation is the one `vortanx run` makes without --display: the progress-bar mode with
// the series recorded, from the same set-up, start values and step loop. Nothing is shown, no
// key is waited for, no file is read or written, and no clock is read. Runs on separate
// threads share nothing.
#pragma once

#include <limits>
#include <optional>
#include <string>

#include "params/parameter_set.h"
#include "sim/engine.h"
#include "sim/run_data.h"
#include "sim/simulation.h"

namespace vortanx {

struct MemoryRunResult {
  RunEnding ending = RunEnding::kEndOfTimeSpan;
  int NPTS = 0;         // accepted steps, recorded at indices 1 to NPTS of the series
  std::string message;  // the ending's message line as shown, blanks trimmed; "" for the end
                        // of the time span without the progress bar's message
  float WPMT = 0;       // pressure work over the accepted steps, J
  float WDXT = 0;       // plastic work over the accepted steps, J
  // First maxima of the coil current, the pressure and the velocity (the trailer's EXT1 of
  // IC, PR and VL, as the run data files hold them) and the last deformation DX(NPTS).
  float ICPeak = 0, PRPeak = 0, VLPeak = 0, DXLast = 0;
  // The coupled model only: the largest hoop strain of any segment at the end (NaN for the
  // quasi-static model, which has none), and the whole run's record.
  double strainMax = std::numeric_limits<double>::quiet_NaN();
  std::optional<coupled::Result> coupled;
};

// Runs `set`, recording its series into `data` (trailers are not written). Throws
// ProgramError as RunSimulation does: 5, 6 or 11 for an arithmetic fault of the model, 9 for
// a set of more than 1005 time steps.
MemoryRunResult RunInMemory(const ParameterSet& set, RunData& data);
// The same with the model of `model`: the coupled model runs its own equations (its ending is
// the end of the time span or kTubeSplits; WPMT is its magnetic work on the tube and WDXT its
// plastic work).
MemoryRunResult RunInMemory(const ParameterSet& set, RunData& data, const ModelChoice& model);

}  // namespace vortanx
