/*
 * Runs PlotCommand in-process on a temporary copy of the default run and checks its exit codes,
 * its messages and the pictures it leaves. The strongest check is a byte comparison with the
 * picture the interactive PlotResults saves for the same set and units. Run clears both streams
 * first, so each check sees the output of the latest call only.
 */
#include "plot/plot_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "plot/plot_results.h"
#include "plot/plot_test_support.h"

namespace vortanx {
namespace {

using namespace plot_test;

class PlotCommandTest : public testing::Test {
 protected:
  void SetUp() override { CopyDefaultRun(dir_.path()); }
  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    return PlotCommand(args, out_, err_);
  }
  std::string Dir() const { return dir_.path().string(); }
  TempDir dir_;
  std::ostringstream out_, err_;
};

TEST_F(PlotCommandTest, WritesTheScreenTheProgramShows) {
  const std::string prefix = (dir_.path() / "report").string();
  ASSERT_EQ(Run({"PDEFAULT", "--dir", Dir(), "--set", "1", "--png", prefix}), 0) << err_.str();
  EXPECT_EQ(out_.str(), "wrote " + prefix + "-1.png\n");

  // The interactive program saves its first screen with S: the same picture.
  Session s("wait 3\nEnter\nwait 1\ntype s\nwait 1\ntype x\n", dir_.path());
  s.program.ParameterFileName = "PDEFAULT.PAR";
  s.program.setup.PlotUnits = "SI";
  s.program.setup.DisplayOption = 2;
  // Set 1 alone is on, to match --set 1 above; -1 is the on value.
  s.program.setup.PlotSetOn = {-1, 0, 0, 0};
  PlotResults(s.program);
  const std::string saved = ReadFile(dir_.path() / "PDEFAULT-1.PNG");
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(ReadFile(prefix + "-1.png"), saved);
}

TEST_F(PlotCommandTest, AllSetsNextToTheRunByDefault) {
  // A lower-case .par counts as the extension and is not doubled; the picture names still take the
  // run's own upper-case name.
  ASSERT_EQ(Run({"pdefault.par", "--dir", Dir(), "--units", "English"}), 0) << err_.str();
  for (int set = 1; set <= 4; ++set) {
    const fs::path png = dir_.path() / ("PDEFAULT-" + std::to_string(set) + ".png");
    // A PNG file starts with the byte 0x89 followed by the letters PNG, so the compare skips one
    // byte.
    EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG") << png;
    EXPECT_NE(out_.str().find(png.string()), std::string::npos);
  }
}

TEST_F(PlotCommandTest, BadUsageIsTwo) {
  const std::vector<std::vector<std::string>> kCases = {
      {},
      {"A", "B"},
      {"A", "--set", "5"},
      {"A", "--set", "1-4"},
      {"A", "--units", "metric"},
      {"A", "--bogus"},
      {"A", "--dir"},
  };
  for (const auto& args : kCases) {
    EXPECT_EQ(Run(args), 2) << (args.empty() ? "" : args.back());
    EXPECT_NE(err_.str().find("usage: vortanx plot"), std::string::npos);
  }
}

TEST_F(PlotCommandTest, MissingOrDamagedFilesAreOne) {
  EXPECT_EQ(Run({"NOSUCH", "--dir", Dir()}), 1);
  EXPECT_NE(err_.str().find("NOSUCH.PAR"), std::string::npos) << err_.str();
  WriteFile(dir_.path() / "PDEFAULT.DPR", "1\r\n2\r\nabc\r\n4\r\n5\r\n6\r\n");
  EXPECT_EQ(Run({"PDEFAULT", "--dir", Dir(), "--set", "1"}), 1);
  EXPECT_EQ(err_.str(), "vortanx plot: PDEFAULT.DPR: line 3 is not a number\n");
  // Loading failed before anything was drawn, so no picture was started.
  EXPECT_FALSE(fs::exists(dir_.path() / "PDEFAULT-1.png"));
  EXPECT_EQ(Run({"PDEFAULT", "--dir", (dir_.path() / "none").string()}), 1);
}

}  // namespace
}  // namespace vortanx
