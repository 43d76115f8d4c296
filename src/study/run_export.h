// The export command: one stored run as one CSV, in the units of the plots.
//
//   vortanx export NAME[.PAR] [--units SI|MKS|English] [--csv FILE] [--dir DIR]
//
// The run is found as the plots find it: the parameter file NAME.PAR names the run data files
// through its SetName and gives the time step. Columns: time_us, then the six series with
// their units in the header (voltage_kV, current_kA, the pressure, velocity and deformation
// in the plots' units, inductance_uH); one row per recorded step; numbers as the shortest text
// that reads back to the same single-precision value.
#pragma once

#include <ostream>
#include <string>

#include "params/entry_units.h"
#include "platform/workspace.h"

namespace vortanx {

// The CSV text of the stored run of parameter file `parameterFile`. Throws ProgramError (53 for
// a missing file) and RunFileRefused for damaged run data files, or files whose point counts
// disagree, or StaleRun for run data files older than the parameter file unless `force`, which
// exports them and sets `note` (when given) to what the user is told.
std::string ExportRunCsv(const Workspace& workspace, const std::string& parameterFile,
                         UnitSystem units, bool force = false, std::string* note = nullptr);

// Writes the CSV to `out`, or to the file `csv` when not empty (sim/output_file.h; atomically,
// then "wrote FILE" on `out`). Returns 0. Throws CommandFailure when a file is missing or cannot be
// written, RunFileRefused when a run data file is damaged, StudyUsageError for a bad `csv`.
// With `force`, stale run data files are exported with a note on `err`.
int ExportCommand(const Workspace& workspace, const std::string& parameterFile, UnitSystem units,
                  const std::string& csv, std::ostream& out, std::ostream& err, bool force = false);

}  // namespace vortanx
