// The help and the usage lines: `vortanx --help`, `vortanx CMD --help` and the usage lines
// that follow a usage error, all from the command table.
#pragma once

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command.h"

namespace vortanx::cli {

// The words of a usage line, a bracketed option with its value kept as one ("[--dir DIR]"),
// so that --help never breaks a line inside one.
std::vector<std::string> UsageGroups(std::string_view usage);

// The command line of one entry: `line` ("Usage: vortanx") followed by the command's name and
// its usage words, wrapped at 92 columns, continued under the words after the name.
std::string UsageLine(std::string line, const Command& command);

// One entry's lines of --help: its command line, with its summary from column 48 (below the
// line when the line is longer). `first` starts it with "Usage:".
std::string HelpLines(const Command& command, bool first);

// The usage lines of command `name` ("usage: vortanx NAME ..."), each wrapped as --help wraps
// it.
std::string UsageLines(std::string_view name);

// The options a command declares on `app`, as its help lists them: the option with its value
// ("--jobs N", a positional word as "NAME") and what it is (-h, --help left out).
std::vector<std::pair<std::string, std::string>> OptionRows(const CLI::App& app);

// `vortanx CMD --help`: the command's usage lines, what it does, and its options.
void CommandHelp(std::string_view name, const CLI::App& app, std::ostream& out);

// The one line of a usage error CLI11 found, in the program's words.
std::string UsageLine(const CLI::ParseError& e);

}  // namespace vortanx::cli
