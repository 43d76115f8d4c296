// The options shared by several commands: whole numbers, the one name a command takes.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/command_error.h"

namespace vortanx::cli {
namespace {

// The signed, dotted and spaced texts are tried with a least value of 0, so it is their form that
// refuses them and not the range. The last two rows stand on either side of the 64-bit limit.
TEST(Options, WholeNumbersAreDecimalDigitsWithinTheirRange) {
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  const struct {
    const char* text;
    std::uint64_t least, most;
    std::optional<std::uint64_t> value;
  } cases[] = {
      {"8", 1, 64, 8},
      {"010", 1, 64, 10},  // leading zeros: decimal, not octal
      {"1", 1, 64, 1},
      {"64", 1, 64, 64},
      {"0", 1, 64, std::nullopt},
      {"65", 1, 64, std::nullopt},
      {"", 1, 64, std::nullopt},
      {"-1", 0, 64, std::nullopt},
      {"+3", 0, 64, std::nullopt},
      {"3.0", 0, 64, std::nullopt},
      {" 3", 0, 64, std::nullopt},
      {"18446744073709551615", 0, kMost, kMost},
      {"18446744073709551616", 0, kMost, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(WholeNumber(c.text, c.least, c.most), c.value) << c.text;
}

TEST(Options, WholeNumberCheckPassesTheNumberOnWithoutLeadingZeros) {
  CLI::App app;
  int jobs = 0;
  JobsOption(app, jobs, "1");
  // The vector is in reverse order, as CLI11 expects it: the value stands before its option. Read
  // as octal, "010" would give 8.
  app.parse(std::vector<std::string>{"010", "--jobs"});
  EXPECT_EQ(jobs, 10);
  try {
    // CLI11 clears the earlier results when an app parses again, so this does not count as a
    // second --jobs.
    app.parse(std::vector<std::string>{"0", "--jobs"});
    FAIL() << "--jobs 0 taken";
  } catch (const CLI::ValidationError& e) {
    // Looks for a part of the message, because CLI11 puts the option name before it and the upper
    // limit follows kMostJobs.
    EXPECT_NE(std::string(e.what()).find("--jobs needs a whole number from 1 to"),
              std::string::npos)
        << e.what();
  }
}

TEST(Options, OneNameRefusesNoneAndASecond) {
  EXPECT_EQ(OneName({"A"}, "run name"), "A");
  EXPECT_THROW(OneName({}, "run name"), UsageError);
  try {
    OneName({"A", "B"}, "run name");
    FAIL();
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(), "one run name only ('B' is a second)");
  }
}

}  // namespace
}  // namespace vortanx::cli
