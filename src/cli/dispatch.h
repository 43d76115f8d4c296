// The program's command line: finds the command of the words, reads its options and runs it,
// ending it in one of the two forms of cli/command.h.
#pragma once

#include <string>
#include <vector>

namespace vortanx::cli {

// Runs the command of `args` (argv without the program's name); returns the exit status.
int Main(std::vector<std::string> args);

}  // namespace vortanx::cli
