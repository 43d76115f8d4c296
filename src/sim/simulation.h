// RunSimulation: one forming run, from reading the parameter file to the run data files.
#pragma once

#include <functional>
#include <string_view>

#include "params/parameter_set.h"
#include "platform/workspace.h"
#include "sim/run_data.h"
#include "sim/run_model.h"
#include "sim/run_output.h"
#include "sim/run_settings.h"

namespace vortanx {

enum class RunEnding {
  kEndOfTimeSpan,              // all DataPoints steps were run
  kNotCompleteAtFullTimeSpan,  // the progress bar reached its end
  kDeformationComplete,
  kNoConvergence,
  kTubeSplits,  // the coupled model: a segment's hoop strain passed the forming limit
};

struct RunResult {
  ParameterSet set;  // as read from the parameter file: the caller takes its SetName,
                     // Description, TimeStep and TimeSpan as the current set's
  int DataPoints = 0;
  RunEnding ending = RunEnding::kEndOfTimeSpan;
  int NPTS = 0;        // accepted time steps recorded
  bool saved = false;  // the six run data files were written
};

// One run of the parameter file `ParameterFileName` of `workspace`. Shows the verification
// list, calculates the time steps, shows or prints them, ends with one of the run endings and
// its run time, and records `data` and writes the run data files SetName + ".DVT", ".DIC",
// ".DPR", ".DVL", ".DDX", ".DLX" when the save flag is on. Waits for a key twice through
// `output`.
// Throws ProgramError: 53/52/62 for the parameter file, 5/6/11 for an arithmetic fault of the
// model (nothing is then written), 9 for a set of more than 1005 time steps, printer faults
// from `output`, 61/75 when the files cannot be written.
RunResult RunSimulation(const Workspace& workspace, std::string_view ParameterFileName,
                        const RunSettings& settings, RunOutput& output, RunData& data);
// The same run of a set already read, exactly as if it came from its parameter file (the
// batch command's start-factor finder changes InitFactor first). Never reads a file.
RunResult RunSimulation(const Workspace& workspace, const ParameterSet& set,
                        const RunSettings& settings, RunOutput& output, RunData& data);
// The same run with the set given by `readSet` where the run reads its file: its faults are the
// parameter file's (a batch reads each file once, ahead of the runs).
RunResult RunSimulation(const Workspace& workspace, const std::function<ParameterSet()>& readSet,
                        const RunSettings& settings, RunOutput& output, RunData& data);

// The step loop of a run whose constants and start values are set (SetUpRun, ComputeGeometry,
// SetStartValues): from step 1 to its ending, with the ending's messages on `output`.
// Records into `data` when flags.save. Used by RunSimulation; the benchmarks time it alone.
RunEnding RunSteps(Run& run, const RunFlags& flags, RunOutput& output, RunData& data);

}  // namespace vortanx
