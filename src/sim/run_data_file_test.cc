#include "sim/run_data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/program_error.h"
#include "sim/run_loader.h"
#include "testing/faulty_file_ops.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

// The items of `variables` of run `runName` as a plot loads them: those files required, the
// first deciding the count.
std::vector<std::vector<double>> LoadItems(const Workspace& workspace, const std::string& runName,
                                           const std::vector<int>& variables) {
  RunLoadOptions options;
  options.required = variables;
  return LoadRun(workspace, runName, options).ItemsOf(variables);
}

TEST(RunDataItems, OneNumberPerLineOrSeparatedByCommasAndBlanks) {
  EXPECT_EQ(ReadRunDataItems("1.5\r\n-.25\r\n\r\n2E+03\n 7 , 8\t9\r4D-1", "F"),
            (std::vector<double>{1.5, -0.25, 2000, 7, 8, 9, 0.4}));
  for (const char* bad : {"1,,2", "1,", "0x10", "1e", ".", "+", "1.2.3", "nan", "inf", "5 apples"})
    EXPECT_THROW(ReadRunDataItems(bad, "F"), RunFileRefused) << bad;
}

TEST(RunDataFileText, SamplesThenTrailerOneNumberPerCrLfLine) {
  RunData::Series s{};
  s[1] = 0.5f;
  s[2] = -250;
  s[3] = 1.5e-7f;
  WriteTrailer(s, 3, 7, 0, 0, 8);
  EXPECT_EQ(RunDataFileText(s, 3), ".5\r\n-250\r\n1.5E-07\r\n3\r\n7\r\n0\r\n0\r\n8\r\n");
}

TEST(RunDataItems, CtrlZEndsTheFile) {
  EXPECT_EQ(ReadRunDataItems("1\r\n2\r\n\x1a", "F"), (std::vector<double>{1, 2}));
  EXPECT_EQ(ReadRunDataItems("1\r\n2\x1a\r\njunk\r\n", "F"), (std::vector<double>{1, 2}));
}

class RunDataSetTest : public ::testing::Test {
 protected:
  RunDataSetTest() : workspace(dir.path()) {}
  // The six files of run `name` with `points` samples each (n * scale at step n).
  void StoreRun(const std::string& name, int points, float scale = 1) {
    RunData data;
    data.NPTS = points;
    for (int v = 0; v < kVariableCount; ++v) {
      for (int i = 1; i <= points; ++i) SeriesOf(data, v)[i] = static_cast<float>(i) * scale;
      WriteTrailer(SeriesOf(data, v), points, 1, 0, 0, 0);
    }
    WriteRunDataFiles(workspace, name, data);
  }
  TempDir dir;
  Workspace workspace;
};

// A write that fails part way leaves the old six files whole and no temporary file behind.
TEST_F(RunDataSetTest, AFailedWriteLeavesTheOldSetWhole) {
  StoreRun("RUN", 3);
  std::vector<std::string> old;
  for (const char* ext : kRunDataExtensions)
    old.push_back(workspace.Read(std::string("RUN") + ext));
  // The fourth file cannot be replaced: a folder holding a file stands in its place.
  std::filesystem::remove(dir.path() / "RUN.DVL");
  std::filesystem::create_directory(dir.path() / "RUN.DVL");
  std::ofstream(dir.path() / "RUN.DVL" / "x") << "x";
  EXPECT_THROW(StoreRun("RUN", 5), ProgramError);
  for (int v : {kVT, kIC, kPR, kDX, kLX})
    EXPECT_EQ(workspace.Read(std::string("RUN") + kRunDataExtensions[v]), old[v]) << v;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".vortanx-")) << entry.path();
}

// Files of two runs (a run stopped while replacing them) are refused, naming both files.
TEST_F(RunDataSetTest, FilesOfTwoRunsAreRefused) {
  StoreRun("RUN", 4);
  EXPECT_EQ(LoadItems(workspace, "RUN", {kVT, kIC, kPR})[0].size(), 9u);
  const std::string dvl = workspace.Read("RUN.DVL");
  StoreRun("RUN", 6);
  workspace.Write("RUN.DVL", dvl);
  for (const std::vector<int>& variables :
       {std::vector<int>{kVT, kIC, kPR}, std::vector<int>{kPR, kVL, kDX}, std::vector<int>{kLX}}) {
    try {
      LoadItems(workspace, "RUN", variables);
      ADD_FAILURE() << "not refused";
    } catch (const RunFileRefused& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("RUN.DVL"), std::string::npos) << what;
      EXPECT_NE(what.find("RUN.D", what.find("RUN.D") + 1), std::string::npos) << what;
    }
  }
}

// A run stopped among its renames, over a run of as many points: three files of each. The set's
// identity refuses the mix; without it (files of other tools) the files are read as they are.
TEST_F(RunDataSetTest, AMixOfTwoRunsOfEqualPointCountsIsRefused) {
  StoreRun("RUN", 4);
  std::vector<std::string> old;
  for (const char* ext : kRunDataExtensions)
    old.push_back(workspace.Read(std::string("RUN") + ext));
  StoreRun("RUN", 4, 2);
  const std::string identity = workspace.Read("RUN.RUN");
  EXPECT_NE(identity.find("vortanx run set "), std::string::npos);
  EXPECT_EQ(LoadRun(workspace, "RUN").items[kVL][0], 2);
  for (int v : {kVL, kDX, kLX}) workspace.Write(std::string("RUN") + kRunDataExtensions[v], old[v]);
  try {
    LoadRun(workspace, "RUN");
    ADD_FAILURE() << "a mix was read";
  } catch (const RunFileRefused& e) {
    EXPECT_EQ(std::string(e.what()).rfind("RUN.DVL: it is not the file of run ", 0), 0u)
        << e.what();
    EXPECT_NE(std::string(e.what()).find("RUN.RUN"), std::string::npos) << e.what();
  }
  // A plot of set 1 reads none of the three old files, and is refused all the same.
  EXPECT_THROW(LoadItems(workspace, "RUN", {kVT, kIC, kPR}), RunFileRefused);

  std::filesystem::remove(dir.path() / "RUN.RUN");
  EXPECT_EQ(LoadRun(workspace, "RUN").items[kVL][0], 1);
  workspace.Write("RUN.RUN", "my notes\r\n");
  EXPECT_THROW(LoadRun(workspace, "RUN"), RunFileRefused);
}

// An identity that is not a plain file is refused, not taken for none: a folder, a FIFO, a
// link that leads nowhere.
TEST_F(RunDataSetTest, AnIdentityThatIsNotAPlainFileIsRefused) {
  const std::filesystem::path identity = dir.path() / "RUN.RUN";
  const std::function<void()> kinds[] = {
      [&] { std::filesystem::create_directory(identity); },
      [&] { ASSERT_EQ(::mkfifo(identity.c_str(), 0644), 0); },
      [&] { std::filesystem::create_symlink("GONE.RUN", identity); },
  };
  for (const auto& make : kinds) {
    StoreRun("RUN", 4);
    std::filesystem::remove(identity);
    make();
    try {
      LoadRun(workspace, "RUN");
      ADD_FAILURE() << "read without its identity";
    } catch (const RunFileRefused& e) {
      EXPECT_EQ(std::string(e.what()).rfind("RUN.RUN: it is not a plain file", 0), 0u) << e.what();
    }
    std::filesystem::remove(identity);
  }
}

// The same six files have the same identity: a run made again writes the same set.
TEST_F(RunDataSetTest, TheIdentityIsThatOfTheFiles) {
  StoreRun("A", 3);
  StoreRun("B", 3);
  StoreRun("C", 3, 2);
  EXPECT_EQ(workspace.Read("A.RUN"), workspace.Read("B.RUN"));
  EXPECT_NE(workspace.Read("A.RUN"), workspace.Read("C.RUN"));
}

// A load reads each file of the run once, whatever it is loaded for.
TEST_F(RunDataSetTest, ALoadReadsEachFileOnce) {
  StoreRun("RUN", 4);
  test::FaultyFileOps files;
  const Workspace counted(dir.path(), files);
  const RunFiles run = LoadRun(counted, "RUN");
  EXPECT_EQ(files.Calls(test::FaultyFileOps::kOpenForReading), 7);  // six and their identity
  EXPECT_EQ(run.ItemsOf({kDX, kLX})[1].size(), 9u);
  LoadItems(counted, "RUN", {kPR});
  EXPECT_EQ(files.Calls(test::FaultyFileOps::kOpenForReading), 14);
}

// A cut file whose trailer is no point count says so, in whole numbers where it counts.
TEST_F(RunDataSetTest, ACutFileSaysItIsCutShort) {
  StoreRun("C", 4);
  std::filesystem::remove(dir.path() / "C.RUN");
  workspace.Write("C.DVL", "1\r\n2\r\n.25\r\n1\r\n0\r\n0\r\n0\r\n");  // cut after 2 samples
  try {
    LoadItems(workspace, "C", {kVT, kIC, kPR});
    ADD_FAILURE() << "a cut file was read";
  } catch (const RunFileRefused& e) {
    EXPECT_STREQ(
        e.what(),
        "C.DVL: it is cut short or damaged: its trailer holds .25 where C.DVT counts its 4 "
        "points");
  }
}

// Run data files older than their parameter file are of the set as it was: refused, naming
// both, unless forced, which loads them with a note.
TEST_F(RunDataSetTest, ARunOlderThanItsParameterFileIsRefusedUnlessForced) {
  StoreRun("RUN", 4);
  workspace.Write("RUN.PAR", "x");
  RunLoadOptions options;
  options.parameterFile = "RUN.PAR";
  const auto dvt = std::filesystem::last_write_time(dir.path() / "RUN.DVT");
  std::filesystem::last_write_time(dir.path() / "RUN.PAR", dvt - std::chrono::seconds(1));
  EXPECT_EQ(LoadRun(workspace, "RUN", options).note, "");
  std::filesystem::last_write_time(dir.path() / "RUN.PAR", dvt + std::chrono::seconds(1));
  try {
    LoadRun(workspace, "RUN", options);
    ADD_FAILURE() << "a stale run was loaded";
  } catch (const StaleRun& e) {
    EXPECT_EQ(std::string(e.what()).rfind("RUN.PAR is newer than its run data file RUN.DVT", 0), 0u)
        << e.what();
  }
  options.force = true;
  EXPECT_EQ(LoadRun(workspace, "RUN", options).note, "Run data older than RUN.PAR");
}

}  // namespace
}  // namespace vortanx
