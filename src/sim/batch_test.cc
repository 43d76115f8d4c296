/*
 * Runs RunBatch on parameter files in a temporary workspace and checks the three things it leaves:
 * its status, its text on the two streams and the run data files. The fixture stores three
 * parameter sets made from the default line, and its Run empties both streams before a call, so
 * the text read afterwards belongs to that call alone. Files do stay between the calls of one
 * test, and some tests rely on that to compare or overwrite them. Tests that need other file
 * operations call RunBatch directly and empty the error stream themselves.
 */
#include "sim/batch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "params/default_set.h"
#include "platform/workspace.h"
#include "testing/faulty_file_ops.h"
#include "testing/recording_output.h"

namespace vortanx {
namespace {

using test::CrLfLines;
using test::ReadFile;

// Splits at line feeds. A final line feed adds no empty line at the end, so the size is the number
// of printed lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Matches only the start of a line, so the leading blank in texts such as " T =" is part of what
// is checked.
int Count(const std::vector<std::string>& lines, std::string_view start) {
  int n = 0;
  for (const std::string& l : lines) n += l.starts_with(start);
  return n;
}

// The text without its run time lines, which depend on the clock.
std::string WithoutRunTimes(const std::string& text) {
  // Each kept line gets a line feed, so two texts that differ only in a final line feed compare as
  // equal.
  std::string kept;
  for (const std::string& line : Lines(text))
    if (!line.starts_with(" RUN TIME=")) kept += line + "\n";
  return kept;
}

class BatchTest : public ::testing::Test {
 protected:
  BatchTest() : workspace(dir.path()) {
    workspace.Write("PDEFAULT.PAR", kDefaultParameterLine);
    // A second set: the default with a time span of 20 us.
    std::string shortSet = kDefaultParameterLine;
    // If the text sought is not in the default line, find gives npos and replace throws
    // std::out_of_range, so a changed default stops the test in set-up instead of running an
    // unaltered set.
    shortSet.replace(shortSet.find("PDEFAULT"), 8, "SHORT");
    // The factor after the time span is part of the match because 100 alone would also fit the
    // CBank value.
    shortSet.replace(shortSet.find(",100,1E-20"), 10, ",20,1E-20");
    workspace.Write("SHORT.PAR", shortSet);
    // An overdamped circuit: RBank .05, RCoil .5.
    std::string damped = kDefaultParameterLine;
    damped.replace(damped.find("PDEFAULT"), 8, "DAMPED");
    // Only the first of the three matched values changes, from .005 to .05; the other two are
    // there to find the right place.
    damped.replace(damped.find(",.005,.05,10,"), 13, ",.05,.05,10,");
    damped.replace(damped.find(",.01,2,"), 7, ",.5,2,");
    workspace.Write("DAMPED.PAR", damped);
  }

  int Run(const std::vector<std::string>& fileNames, BatchOptions options = {}) {
    out.str("");
    err.str("");
    return RunBatch(workspace, fileNames, options, out, err);
  }

  // Must stay declared before workspace: members are built in this order, and workspace takes its
  // path from dir.
  TempDir dir;
  Workspace workspace;
  std::ostringstream out, err;
};

TEST_F(BatchTest, RunsTheDefaultSet) {
  ASSERT_EQ(Run({"PDEFAULT.PAR"}), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "    Verify ParameterFile data");
  // The set name is filled up to 14 columns by Tab, so the description starts in column 15
  // whatever the length of a short name.
  EXPECT_EQ(lines[1], "PDEFAULT      Default forming set-up");
  EXPECT_EQ(Count(lines, " T ="), 0);
  EXPECT_EQ(Count(lines, " Calculation Progress"), 1);
  std::string fullBar;
  for (int i = 0; i < 80; ++i) fullBar += "\u2588";  // column 80 from a position of 79.5 up
  EXPECT_EQ(std::count(lines.begin(), lines.end(), fullBar), 1);
  EXPECT_EQ(Count(lines, " DEFORMATION NOT COMPLETE AT FULL TIME SPAN"), 1);
  EXPECT_EQ(Count(lines, " RUN TIME="), 1);
  // The blank after 5000 belongs to the match: a printed value ends with one, so 5000.1 would not
  // count.
  EXPECT_EQ(Count(lines, " VTMaxMin(1)= 5000 "), 1);
  EXPECT_EQ(Count(lines, " LXMaxMin(1)="), 1);
  EXPECT_EQ(out.str().find("Press any key"), std::string::npos);
  for (const char* ext : {".DVT", ".DIC", ".DPR", ".DVL", ".DDX", ".DLX"}) {
    // The files are compared whole with the stored golden run, so a change in the last printed
    // digit of one value fails here.
    EXPECT_EQ(ReadFile(workspace.PathOf(std::string("PDEFAULT") + ext)),
              ReadFile(test::GoldenRunPath(ext)))
        << ext;
  }
}

TEST_F(BatchTest, DisplayShowsEveryStep) {
  // The options are filled by position: display, printer, jobs, then printInterval and autoStart
  // where given. A new field placed among them would shift these values.
  ASSERT_EQ(Run({"SHORT.PAR"}, BatchOptions{true, false, 1}), 0) << err.str();
  const std::vector<std::string> lines = Lines(out.str());
  EXPECT_EQ(Count(lines, " T ="), 40);
  EXPECT_EQ(Count(lines, " Calculation Progress"), 0);
  // With the display on, ShowStep returns before the progress bar branch that prints this message.
  EXPECT_EQ(Count(lines, " DEFORMATION NOT COMPLETE"), 0);
  // The 40 steps of the 20 us span and five more lines.
  EXPECT_EQ(CrLfLines(ReadFile(workspace.PathOf("SHORT.DDX"))).size(), 45u);
}

TEST_F(BatchTest, PrinterGetsTheReport) {
  const std::string sink = (dir.path() / "printed.txt").string();
  ::setenv("VORTANX_LPT1", sink.c_str(), 1);
  // The status is kept and checked only after the variable is unset, since a failing ASSERT_EQ
  // leaves the test at once and would pass the printer sink on to later tests.
  const int status = Run({"SHORT.PAR"}, BatchOptions{true, true, 1});
  ::unsetenv("VORTANX_LPT1");
  ASSERT_EQ(status, 0) << err.str();
  const std::vector<std::string> printed = CrLfLines(ReadFile(sink));
  // Guards the fixed positions 3 and 6 read below.
  ASSERT_GT(printed.size(), 20u);
  EXPECT_EQ(printed[3].size(), 10u);  // the date, mm-dd-yyyy
  EXPECT_EQ(printed[3][2], '-');
  EXPECT_EQ(printed[6], " VBank= 5000  CBank= 100  RBank= .005  LBank= 5E-08 ");
  EXPECT_EQ(Count(printed, " T ="), 41);  // every step, then the last one again
  EXPECT_EQ(Count(printed, " RUN TIME="), 1);
}

TEST_F(BatchTest, PrintIntervalChoosesEveryHowManyStepsArePrinted) {
  const std::string sink = (dir.path() / "printed.txt").string();
  ::setenv("VORTANX_LPT1", sink.c_str(), 1);
  BatchOptions options{true, true, 1};
  options.printInterval = 5;
  const int status = Run({"SHORT.PAR"}, options);
  ::unsetenv("VORTANX_LPT1");
  ASSERT_EQ(status, 0) << err.str();
  // Step 40 comes twice because PrintLastStep prints whatever the interval: 40 / 5 = 8 reports,
  // and one more.
  EXPECT_EQ(Count(CrLfLines(ReadFile(sink)), " T ="), 9);  // steps 5, 10, ... 40, then 40 again
}

TEST_F(BatchTest, AutoStartRunsASetThatDoesNotStartWithTheFactorThatStartsIt) {
  // A set with a very tight tolerance does not start with its factor 1E-20.
  std::string wide =
      "\"WIDE\",\"tight tolerance\",6609.314,793.8419,.01635825,.05913611,13,.05695673,"
      ".007032834,1.7E-08,.008774954,3.851054,.03002435,.06822456,.002201014,2700,2.8E-08,"
      "2.624862E+08,0,.4799333,1.250289E-07,.4188423,31.83202,1E-20\r\n";
  workspace.Write("WIDE.PAR", wide);
  // No convergence is an ending of the model and not a failure, so the status is 0 here too.
  ASSERT_EQ(Run({"WIDE.PAR"}), 0);
  EXPECT_EQ(Count(Lines(out.str()), " NO CONVERGENCE AT T= .8376846 "), 1) << out.str();

  ASSERT_EQ(Run({"WIDE.PAR"}, BatchOptions{false, false, 1, 1, true}), 0) << err.str();
  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("Start factor: InitFactor 1E-2")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(" starts the run (the file holds 1E-20)")) << lines[0];
  // 25 is the length of "Start factor: InitFactor " with its last blank, so this takes the factor
  // up to the next blank.
  const std::string factor = lines[0].substr(25, lines[0].find(' ', 25) - 25);
  // Two blanks follow the equals sign, one from the label and one from the sign position of the
  // number. The blank at the end keeps 1E-2 from matching 1E-21.
  EXPECT_EQ(Count(lines, " Initialization Factor =  " + factor + " "), 1) << out.str();
  EXPECT_EQ(Count(lines, " NO CONVERGENCE AT T= .8376846 "), 0) << out.str();
  // Text and file are kept now because the next run empties the stream and writes WIDE.DDX again.
  const std::string found = out.str();
  const std::string files = ReadFile(workspace.PathOf("WIDE.DDX"));

  // The run is the plain run of the file holding the factor found.
  wide.replace(wide.find("1E-20"), 5, factor);
  workspace.Write("WIDE.PAR", wide);
  ASSERT_EQ(Run({"WIDE.PAR"}), 0);
  EXPECT_EQ(ReadFile(workspace.PathOf("WIDE.DDX")), files);
  // The first line is cut off because it names the start factor, which the run without autoStart
  // does not print.
  EXPECT_EQ(WithoutRunTimes(out.str()), WithoutRunTimes(found.substr(found.find('\n') + 1)));

  // A set that starts keeps its factor; the output says so.
  ASSERT_EQ(Run({"PDEFAULT.PAR"}, BatchOptions{false, false, 1, 1, true}), 0);
  EXPECT_EQ(Lines(out.str())[0], "Start factor: InitFactor 1E-20 of the file starts the run");
}

TEST_F(BatchTest, FailuresGiveOneLineAndWriteNothing) {
  // Each message names the file once.
  EXPECT_EQ(Run({"NOPE.PAR"}), 1);
  // This message already holds the file name, so it has no "FILE: " in front, unlike the next one.
  EXPECT_EQ(err.str(), "File not found: NOPE.PAR\n");
  workspace.Write("CUT.PAR", "\"CUT\",\"d\",1,2\r\n");
  EXPECT_EQ(Run({"CUT.PAR"}), 1);
  EXPECT_EQ(err.str(), "CUT.PAR: Input past end of file\n");

  EXPECT_EQ(Run({"DAMPED.PAR"}), 1);
  ASSERT_EQ(Lines(err.str()).size(), 1u);
  EXPECT_NE(err.str().find("Overdamped circuit"), std::string::npos) << err.str();
  // The pattern covers the six run data files, whose extensions all begin with D, and leaves out
  // DAMPED.PAR.
  EXPECT_TRUE(workspace.List("DAMPED.D*").empty());

  // The other runs of the call still run; the failure decides the status.
  EXPECT_EQ(Run({"DAMPED.PAR", "SHORT.PAR"}), 1);
  // No earlier run in this test used SHORT.PAR, so the file can only come from the call whose
  // first run failed.
  EXPECT_TRUE(workspace.Exists("SHORT.DVT"));
}

TEST_F(BatchTest, ASetNameThatCannotNameFilesIsRefusedBeforeTheRun) {
  const struct {
    std::string name;
    const char* said;  // how the message names it
  } cases[] = {
      {"BAD/NAME", "\"BAD/NAME\""},
      {"CON", "\"CON\""},
      {"caf\xC3\xA9", "\"caf\\xC3\\xA9\""},
      {std::string(252, 'L'), "\"LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL...\""},  // 256 with .DVT
  };
  for (const auto& c : cases) {
    // Starts from the default line in each round, as the replacement below removes the name it
    // looks for.
    std::string set = kDefaultParameterLine;
    set.replace(set.find("PDEFAULT"), 8, c.name);
    workspace.Write("NAMED.PAR", set);
    EXPECT_EQ(Run({"NAMED.PAR"}), 1);
    // The message gives two names: the parameter file, which is fine, and the set name inside it,
    // from which the run data files would be named.
    EXPECT_EQ(err.str(), "NAMED.PAR: Bad file name: the set name " + std::string(c.said) +
                             " cannot name run data files\n");
    EXPECT_EQ(out.str().find("Calculation Progress"), std::string::npos) << out.str();
  }
}

TEST_F(BatchTest, AWorkspaceThatCannotBeWrittenGivesOneClearLine) {
  // A folder in the place of a run data file: the system refuses whoever runs the test.
  std::filesystem::create_directory(dir.path() / "SHORT.DVT");
  EXPECT_EQ(Run({"SHORT.PAR"}), 1);
  EXPECT_EQ(err.str(), "SHORT.PAR: Cannot write SHORT.DVT: Is a directory\n");
  // Clears the way, so that the failures below come from the file operations and not from this
  // folder.
  std::filesystem::remove(dir.path() / "SHORT.DVT");

  // A folder that refuses new files, and a full disk: the run data file is named.
  err.str("");
  test::FaultyFileOps refusing;
  refusing.Fail(test::FaultyFileOps::kCreateTemporary, EACCES);
  // Called directly because the fixture's workspace does not use these file operations.
  EXPECT_EQ(RunBatch(Workspace(dir.path(), refusing), {"SHORT.PAR"}, {}, out, err), 1);
  EXPECT_EQ(err.str(), "SHORT.PAR: Cannot write SHORT.RUN: Permission denied\n");
  err.str("");
  test::FaultyFileOps full;
  // With this room the run gets past SHORT.RUN, where the refusing folder stopped it, and fails at
  // SHORT.DVT.
  full.SetRoom(400);
  EXPECT_EQ(RunBatch(Workspace(dir.path(), full), {"SHORT.PAR"}, {}, out, err), 1);
  EXPECT_EQ(err.str(), "SHORT.PAR: Cannot write SHORT.DVT: Disk full\n");
}

TEST_F(BatchTest, ParallelRunsKeepTheirOutputsApartInOrder) {
  // PDEFAULT.PAR has five times the time span of SHORT.PAR, so with three jobs the last run can
  // end before the second. Its output must still come last.
  const std::vector<std::string> files = {"SHORT.PAR", "PDEFAULT.PAR", "SHORT.PAR"};
  ASSERT_EQ(Run(files), 0) << err.str();
  const std::string sequential = WithoutRunTimes(out.str());
  ASSERT_EQ(Run(files, BatchOptions{false, false, 3}), 0) << err.str();
  EXPECT_EQ(WithoutRunTimes(out.str()), sequential);
  // The order is read from the sequential text alone, which stands for the parallel one because
  // the two were just compared.
  const std::vector<std::string> lines = Lines(sequential);
  std::vector<std::string> order;
  for (const std::string& l : lines)
    if (l == "SHORT         Default forming set-up" || l == "PDEFAULT      Default forming set-up")
      order.push_back(l.substr(0, l.find(' ')));
  EXPECT_EQ(order, (std::vector<std::string>{"SHORT", "PDEFAULT", "SHORT"}));
}

// Parameter files that share a set name write the same six files: parallel or not, the files
// left are those of the one listed last.
TEST_F(BatchTest, OneSetNameEndsWithTheFilesOfTheLastListed) {
  std::string longer = kDefaultParameterLine;  // set name PDEFAULT, a time span of 30 us
  longer.replace(longer.find(",100,1E-20"), 10, ",30,1E-20");
  workspace.Write("LONGER.PAR", longer);
  std::string shorter = kDefaultParameterLine;  // set name PDEFAULT, a time span of 10 us
  shorter.replace(shorter.find(",100,1E-20"), 10, ",10,1E-20");
  workspace.Write("SHORTER.PAR", shorter);
  // The outcome of a race depends on timing, so one good attempt would show little.
  for (int attempt = 0; attempt < 5; ++attempt) {
    ASSERT_EQ(Run({"LONGER.PAR", "SHORTER.PAR"}, BatchOptions{false, false, 2}), 0) << err.str();
    // The line count tells whose files were left: a 10 us span gives 20 steps and five more lines,
    // 25 in all, and a 30 us span gives 60 + 5 = 65.
    for (const char* ext : {".DVT", ".DLX"})
      EXPECT_EQ(CrLfLines(ReadFile(workspace.PathOf(std::string("PDEFAULT") + ext))).size(), 25u);
    ASSERT_EQ(Run({"SHORTER.PAR", "LONGER.PAR"}, BatchOptions{false, false, 2}), 0) << err.str();
    for (const char* ext : {".DVT", ".DLX"})
      EXPECT_EQ(CrLfLines(ReadFile(workspace.PathOf(std::string("PDEFAULT") + ext))).size(), 65u);
  }
}

}  // namespace
}  // namespace vortanx
