// The commands' option declarations, one file per command family: each declares its
// command's options on `app`, bound into the command's request, and returns the call that
// runs it (cli/command.h).
#pragma once

#include "cli/command.h"

namespace vortanx::cli {

CommandCall DefineInteractive(CLI::App& app);  // session_commands.cc
CommandCall DefineHeadless(CLI::App& app);     // session_commands.cc
CommandCall DefineInit(CLI::App& app);         // init_command.cc
CommandCall DefineRun(CLI::App& app);          // run_command.cc
CommandCall DefinePlot(CLI::App& app);         // plot_commands.cc
CommandCall DefinePrintout(CLI::App& app);     // plot_commands.cc
CommandCall DefineReport(CLI::App& app);       // report_command.cc
CommandCall DefineSweep(CLI::App& app);        // sweep_command.cc
CommandCall DefineSolve(CLI::App& app);        // solve_command.cc
CommandCall DefineSensitivity(CLI::App& app);  // sensitivity_command.cc
CommandCall DefineTolerance(CLI::App& app);    // tolerance_command.cc
CommandCall DefineSet(CLI::App& app);          // set_command.cc
CommandCall DefineExport(CLI::App& app);       // export_command.cc
CommandCall DefineParams(CLI::App& app);       // params_command.cc
CommandCall DefineMaterials(CLI::App& app);    // materials_command.cc
CommandCall DefineHelp(CLI::App& app);         // command_table.cc
CommandCall DefineVersion(CLI::App& app);      // command_table.cc

}  // namespace vortanx::cli
