// The comparison picture: the comparison screen of two or three stored runs as a PNG file,
// without the interactive screen (what `vortanx plot --compare` makes).
//
// The screen is the one the program shows for the same runs, variable and units, with the
// texts the comparison text dialog offers accepted unchanged (the title line of the variable
// and the runs' descriptions); screen mode, colours and key hint come from the workspace's
// "StartUp.set" as for the plot pictures. Each run's time step, time span and description are
// read from its parameter file (base name + ".PAR"), its samples from its run data file of the
// variable (base name + extension). No settings file is written.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "params/entry_units.h"
#include "platform/workspace.h"
#include "plot/run_comparison_file.h"

namespace vortanx {

struct ComparisonPictureOptions {
  std::vector<std::string> runs;                  // 2 or 3 base names (".PAR" is taken off)
  int compareVariable = kDefaultCompareVariable;  // 1 VT .. 6 LX
  UnitSystem units = UnitSystem::kSI;
  std::string prefix;  // the picture is PREFIX.png; "": COMPARE in the workspace folder
  // Draw runs whose parameter file is newer than their run data files (refused without it),
  // with a note on the error stream.
  bool force = false;
};

// The CompareVariable of a variable's code "VT", "IC", "PR", "VL", "DX" or "LX" (0 for any
// other text).
int CompareVariableOf(std::string_view code);

// Writes the picture and prints "wrote FILE" on `out`. Returns 0 on success; 1 when a
// parameter or run data file is missing or damaged, or the picture cannot be written, with
// one line on `err` ("what went wrong") and no picture written.
// REQUIRES: 2 or 3 runs, compareVariable 1 to 6.
int WriteComparisonPicture(const Workspace& workspace, const ComparisonPictureOptions& options,
                           std::ostream& out, std::ostream& err);

}  // namespace vortanx
