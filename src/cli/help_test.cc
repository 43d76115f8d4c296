// The help and usage formatting: the summary column, wrapping, and usage errors in the
// program's words.
#include "cli/help.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vortanx::cli {
namespace {

// The inner brackets in "A=[1,2]" must not end the group early, and "--x" standing alone shows
// that the depth is back at 0 after it.
TEST(Help, UsageGroupsKeepABracketedOptionWithItsValue) {
  EXPECT_EQ(UsageGroups("NAME [--dir DIR] [--vary A=[1,2]] --x"),
            (std::vector<std::string>{"NAME", "[--dir DIR]", "[--vary A=[1,2]]", "--x"}));
}

// The command line has 36 characters, so 12 spaces bring the summary to column 48. The later form
// has the same length, since seven spaces replace "Usage: ".
TEST(Help, SummaryStandsInItsColumnAndContinuesUnderIt) {
  const Command command{"demo", "NAME [--dir DIR]", "does one thing\nand another", nullptr};
  const std::string start = "Usage: vortanx demo NAME [--dir DIR]";
  const std::string column(48, ' ');
  EXPECT_EQ(HelpLines(command, true), start + std::string(48 - start.size(), ' ') +
                                          "does one thing\n" + column + "and another\n");
  const std::string later = "       vortanx demo NAME [--dir DIR]";
  EXPECT_EQ(HelpLines(command, false), later + std::string(48 - later.size(), ' ') +
                                           "does one thing\n" + column + "and another\n");
}

// Three options fit on each line: the first reaches 81 characters and a fourth would make it 100.
// The usage thus takes four lines, and the last of them, at 78 characters, is past column 48 and
// pushes the summary onto a fifth.
TEST(Help, ALongUsageWrapsUnderTheWordsAfterTheName) {
  std::string usage = "NAME";
  for (int i = 0; i < 12; ++i) usage += " [--option-" + std::to_string(i) + " VALUE]";
  const Command command{"demo", usage.c_str(), "what it does", nullptr};
  std::istringstream lines(HelpLines(command, true));
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  ASSERT_GE(all.size(), 3u);  // the usage on two lines or more, the summary below it
  EXPECT_EQ(all.back(), std::string(48, ' ') + "what it does");
  // Skips the first line, which has the command name, and the last, which is the summary. A
  // closing bracket at each line's end shows that no option was parted from its value.
  for (std::size_t i = 1; i + 1 < all.size(); ++i) {
    EXPECT_EQ(all[i].find_first_not_of(' '), std::string("Usage: vortanx demo ").size()) << all[i];
    EXPECT_EQ(all[i].back(), ']') << all[i];
  }
  for (const std::string& line : all) EXPECT_LE(line.size(), 92u);
}

// The usage error CLI11 finds in `words` for an app of one option, one flag and one checked
// option, in the program's words.
std::string ErrorOf(std::vector<std::string> words) {
  CLI::App app;
  std::string value, checked;
  bool flag = false;
  app.add_option("--value", value);
  app.add_flag("--flag", flag);
  // This validator fails for every text, so the message is known and must come through without the
  // option name CLI11 puts before it.
  app.add_option("--checked", checked)
      ->check(
          CLI::Validator([](std::string&) { return std::string("--checked takes A or B"); }, ""));
  // CLI11 takes the arguments of a vector from its back, so they must be handed over in reverse
  // order.
  std::reverse(words.begin(), words.end());
  try {
    app.parse(words);
  } catch (const CLI::ParseError& e) {
    return UsageLine(e);
  }
  return "";
}

// The cases cover a missing value, a repeated option, a validator's own message and, last, words
// that parse and so give no error.
TEST(Help, UsageErrorsInTheProgramsWords) {
  const struct {
    std::vector<std::string> words;
    std::string line;
  } cases[] = {
      {{"--value"}, "--value needs a value"},
      {{"--value", "1", "--value", "2"}, "--value is given more than once"},
      {{"--checked", "C"}, "--checked takes A or B"},
      {{"--value", "1"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.words), c.line) << c.words[0];
}

TEST(Help, CommandHelpListsUsageSummaryAndOptions) {
  CLI::App app;
  std::string dir;
  app.add_option("--dir", dir, "the workspace folder")->type_name("DIR");
  std::ostringstream out;
  CommandHelp("export", app, out);
  const std::string text = out.str();
  // Searching backwards from position 0 can match only at the start, so this tests that the text
  // begins with these lines. The summary has no indent because a single entry is expected for the
  // name.
  EXPECT_EQ(text.rfind(UsageLines("export") + "\na stored run as one CSV\n\nOptions:\n", 0), 0u)
      << text;
  // "--dir DIR" is one character shorter than "-h, --help", hence three spaces here and two in the
  // help row.
  EXPECT_NE(text.find("  --dir DIR   the workspace folder\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  -h, --help  show this help\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace vortanx::cli
