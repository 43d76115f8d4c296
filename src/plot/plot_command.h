// The plot command: the plot screens of a stored run as PNG pictures, without the interactive
// screen.
//
//   vortanx plot NAME[.PAR] [--dir DIR] [--set 1-4|all] [--units SI|MKS|English] [--png PREFIX]
//
// Reads the parameter file NAME.PAR of workspace DIR (default: the current directory) and the
// run data files of the run named inside it, draws each chosen plot set exactly as the
// program shows it (the bank line and the run's description as the plot texts; screen mode,
// colours and key hint from the workspace's "StartUp.set" when it has one) and writes each
// screen to PREFIX-N.png, N the set number (default PREFIX: DIR/SetName). --units defaults to
// the Units of "StartUp.set" (SI without one), --set to all four sets.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vortanx {

// `args` are the words after "plot". Prints one "wrote FILE" line per picture on `out`.
// Returns 0 on success; 1 when a file is missing, damaged or cannot be written (one line on
// `err`); 2 for bad usage.
int PlotCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vortanx
