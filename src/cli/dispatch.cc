#include "cli/dispatch.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <clocale>
#include <csignal>
#include <exception>
#include <iostream>
#include <ostream>
#include <string_view>

#include "cli/command.h"
#include "cli/defines.h"
#include "cli/help.h"
#include "cli/prefixed_lines.h"
#include "cli/shown_text.h"
#include "cli/standard_output.h"
#include "figures/figures.h"
#include "platform/command_error.h"

namespace vortanx::cli {
namespace {

// Finds the command of `args` (taking its name off them).
const Command& FindCommand(std::vector<std::string>& args) {
  for (const Command& command : Commands()) {
    if (!args.empty() && args[0] == command.name && args[0].find('-') != 0) {
      args.erase(args.begin());
      return command;
    }
  }
  // The options of the interactive program stand in any order. --help and --version take
  // precedence over all other words, which they ignore.
  for (std::string_view name : {"--help", "-h", "--version", "--headless"}) {
    const auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) continue;
    if (name == "--headless") {
      args.erase(it);
    } else {
      args.clear();
    }
    if (name == "-h") name = "--help";
    for (const Command& command : Commands())
      if (command.name == name) return command;
  }
  return Commands()[0];
}

// Says a usage error: its line, then the command's usage lines (or where to find them).
int SayUsage(const Command& command, const std::string& who, const std::string& problem) {
  std::cerr << who << ": " << ShownLine(problem) << "\n";
  if (*command.name == '\0' || *command.name == '-') {
    std::cerr << "Try 'vortanx --help' for more information.\n";
  } else {
    std::cerr << UsageLines(command.name);
  }
  return 2;
}

// Ends standard output; a failure there is the command's failure.
int EndOutput(StandardOutput& output, const std::string& who, int status) {
  const std::string fault = output.Close();
  if (fault.empty()) return status;
  std::cerr << who << ": " << fault << "\n";
  return status == 0 ? 1 : status;
}

// True when the command draws a figure: report (its help too: its words are the figure
// program's), or a command given --chart, unless it asks for its help. (A word that only looks
// like one of these hands the command over needlessly, never wrongly.)
bool DrawsFigure(const Command& command, const std::vector<std::string>& words) {
  if (std::string_view(command.name) == "report") return true;
  auto given = [&](auto pick) { return std::any_of(words.begin(), words.end(), pick); };
  return !given([](const std::string& w) { return w == "--help" || w == "-h"; }) &&
         given([](const std::string& w) { return w == "--chart" || w.starts_with("--chart="); });
}

// Refuses an empty value, which would otherwise be taken for no option at all ("--csv ''") or,
// after "--csv=", let the option take the next word as its value. A text (TEXT, such as
// --description) may be empty.
void CheckNoEmptyValues(const CLI::App& app, const std::vector<std::string>& words) {
  auto takesValue = [&](const std::string& name) -> const CLI::Option* {
    const CLI::Option* option = app.get_option_no_throw(name);
    if (option == nullptr || option->get_items_expected_max() == 0) return nullptr;
    return option->get_type_name() == "TEXT" ? nullptr : option;
  };
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.starts_with("--") && word.size() > 2 && word.back() == '=' &&
        word.find('=') == word.size() - 1) {
      const std::string name = word.substr(0, word.size() - 1);
      if (takesValue(name)) throw UsageError(name + " needs a value");
    }
    if (!word.empty()) continue;
    const std::string before = i > 0 ? words[i - 1] : "";
    if (before.starts_with("-") && before.find('=') == std::string::npos) {
      if (takesValue(before)) throw UsageError(before + " needs a value");
      const CLI::Option* option = app.get_option_no_throw(before);
      if (option != nullptr && option->get_type_name() == "TEXT") continue;
    }
    throw UsageError("an empty word where a name or value belongs");
  }
}

}  // namespace

int Main(std::vector<std::string> args) {
  const std::vector<std::string> given = args;
  const Command& command = FindCommand(args);
  const bool named = *command.name && command.name[0] != '-';
  const std::string who = named ? std::string("vortanx ") + command.name : "vortanx";
  const bool session = command.define == DefineInteractive || command.define == DefineHeadless;
  PrefixedLines prefixed(std::cerr.rdbuf(), who + ": ");
  std::ostream err(session ? std::cerr.rdbuf() : &prefixed);
  StandardOutput standardOutput;
  std::ostream out(&standardOutput);
  // A closed pipe on standard output is said as a failure of the command, not a silent end.
  if (!session) std::signal(SIGPIPE, SIG_IGN);
  // The terminal's character set is the environment's; nothing else follows the locale (the
  // program's numbers and files are the same everywhere).
  if (session) std::setlocale(LC_CTYPE, "");
  int status = 0;
  try {
    // A figure is drawn by the program that has the drawing libraries: the whole command runs
    // there, with the same words.
    if (!ProgramDrawsFigures() && DrawsFigure(command, args)) HandToFigureProgram(given);
    CLI::App app(command.summary, who);
    app.allow_extras();
    app.set_help_flag(named ? "-h,--help" : "", "show this help");
    const CommandCall call = command.define(app);
    CheckNoEmptyValues(app, args);
    std::reverse(args.begin(), args.end());
    try {
      app.parse(args);
    } catch (const CLI::CallForHelp&) {
      CommandHelp(command.name, app, out);
      return EndOutput(standardOutput, who, 0);
    } catch (const CLI::ParseError& e) {
      return SayUsage(command, who, UsageLine(e));
    }
    for (const std::string& extra : app.remaining())
      if (extra.size() > 1 && extra[0] == '-') throw UsageError("unknown option '" + extra + "'");
    status = call(session ? std::cout : out, err);
  } catch (const UsageError& e) {
    err.flush();
    return SayUsage(command, who, e.what());
  } catch (const std::exception& e) {
    // The terminal is already restored: the interactive program restores it on its way out.
    err.flush();
    std::cerr << who << ": " << ShownLine(e.what()) << "\n";
    return 1;
  }
  err.flush();
  return session ? status : EndOutput(standardOutput, who, status);
}

}  // namespace vortanx::cli
