// The command line of vortanx: one table of commands on CLI11.
//
// Adding a command is one entry in the table (command_table.cc): its name, its usage line (what
// --help and the usage errors show), a summary, and a function that declares the command's
// options on a CLI::App, binding each into the command's request, and returns the one library
// call that runs the command on that request (one file per command family, declared in
// cli/defines.h). The words are read by CLI11 (--opt value and --opt=value; `vortanx CMD
// --help` shows the command's usage and options).
//
// Two forms end a command, both made by the dispatch (cli/dispatch.h) only:
//   bad usage  "vortanx CMD: what is wrong" and the command's usage lines, exit status 2 (a
//              UsageError, thrown by a validator, the parse or the library's checks);
//   a failure  "vortanx CMD: what went wrong", exit status 1 (any other error thrown, or a
//              failed write to standard output).
// What a library call says on standard error while it goes on (a run of a batch that failed,
// a warning, progress) gets the same "vortanx CMD: " in front of each line.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

namespace vortanx::cli {

// The library call a command's options were bound for; it returns the exit status.
using CommandCall = std::function<int(std::ostream& out, std::ostream& err)>;

// Entries of the same name are one command with several usage lines; the first entry's
// `define` declares the options of all of them.
struct Command {
  const char* name;     // the first word; "" for the interactive program
  const char* usage;    // the words after the name, as --help and the usage errors show them
  const char* summary;  // what it does, for --help ('\n' continues it on the next line)
  CommandCall (*define)(CLI::App& app);
};

// The commands, in the order --help lists them. The interactive program is the entry without
// a name; --headless may stand anywhere among its words.
std::span<const Command> Commands();

// The entries of the command `name` (one per usage line).
std::vector<const Command*> EntriesOf(std::string_view name);

}  // namespace vortanx::cli
