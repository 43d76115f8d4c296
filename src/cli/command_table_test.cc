// The command table against the options each command declares, and the shape of its usage
// lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "cli/help.h"

namespace vortanx::cli {
namespace {

// The options a command declares on its CLI::App (positional words and -h, --help left out).
std::set<std::string> DeclaredOptions(const Command& command) {
  CLI::App app;
  command.define(app);
  std::set<std::string> names;
  for (const CLI::Option* option : app.get_options())
    if (!option->get_positional() && option != app.get_help_ptr()) names.insert(option->get_name());
  return names;
}

// The options its usage lines name, all lines of the command together.
std::set<std::string> UsageOptions(std::string_view name) {
  static const std::regex kOption("--[a-z][a-z-]*");
  std::set<std::string> names;
  for (const Command* entry : EntriesOf(name)) {
    const std::string usage = entry->usage;
    for (std::sregex_iterator it(usage.begin(), usage.end(), kOption), end; it != end; ++it)
      names.insert(it->str());
  }
  return names;
}

TEST(CommandTable, EveryUsageNamesExactlyTheOptionsDeclared) {
  int checked = 0;
  for (const Command& command : Commands()) {
    const std::string_view name = command.name;
    if (command.define == nullptr || name == "--help" || name == "--version") continue;
    EXPECT_EQ(UsageOptions(name), DeclaredOptions(command)) << "command '" << name << "'";
    ++checked;
  }
  EXPECT_GE(checked, 12);
}

TEST(CommandTable, EachCommandIsDefinedByItsFirstEntry) {
  std::set<std::string_view> seen;
  for (const Command& command : Commands()) {
    const bool first = seen.insert(command.name).second;
    EXPECT_EQ(first, command.define != nullptr) << "command '" << command.name << "'";
  }
}

TEST(CommandTable, HelpLinesStayWithinTheWidthAndKeepBracketsWhole) {
  for (const Command& command : Commands()) {
    std::istringstream lines(HelpLines(command, true) + UsageLines(command.name));
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 92u) << line;
      EXPECT_EQ(std::count(line.begin(), line.end(), '['),
                std::count(line.begin(), line.end(), ']'))
          << line;
    }
  }
}

}  // namespace
}  // namespace vortanx::cli
