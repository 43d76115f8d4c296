// A run of the coupled model as `vortanx run --model coupled` makes it: the report on the
// screen text, the six run data files (the same format and point times as the quasi-static
// model's, so every plot, comparison, report and export works on it) and the bulge profile
// NAME.PRF.
#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "params/parameter_set.h"
#include "platform/workspace.h"
#include "sim/coupled/coupled_model.h"
#include "sim/run_data.h"
#include "sim/run_output.h"
#include "sim/run_settings.h"
#include "sim/simulation.h"

namespace vortanx {

inline constexpr const char* kProfileExtension = ".PRF";

// Runs `set` with the coupled model: prints the set, the model's discretisation, the winding
// inductance from the coil's geometry beside the entered LCoil, the ending and the energy
// ledger, then (save flag on) writes the six run data files and NAME.PRF. Throws ProgramError
// as RunCoupled does, 61/75 when the files cannot be written.
RunResult RunCoupledSimulation(const Workspace& workspace, const ParameterSet& set,
                               const RunSettings& settings, const coupled::Options& options,
                               RunOutput& output, RunData& data);

// The bulge profile file: comment lines ("# ...") with the model, the set and the energy
// ledger at the end of the run, then the CSV "z_mm,growth_mm" of every segment.
std::string ProfileFileText(const ParameterSet& set, const coupled::Result& result);

// A profile file read back.
struct ProfileFile {
  std::vector<double> zMm, growthMm;
  coupled::Ledger ledger;  // at the end of the run
  double ledgerTimeUs = 0;
  // The largest hoop strain of any segment at the end; NaN for a file that does not say it.
  double strainMax = std::numeric_limits<double>::quiet_NaN();
};
// Throws RunFileRefused (naming the file) for a file that is not a profile file.
ProfileFile ProfileFromText(std::string_view text, std::string_view fileName);

}  // namespace vortanx
