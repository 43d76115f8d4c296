#include "sim/run_data_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/program_error.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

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
  // The six files of run `name` with `points` samples each (n at step n).
  void StoreRun(const std::string& name, int points) {
    RunData data;
    data.NPTS = points;
    for (int v = 0; v < kVariableCount; ++v) {
      for (int i = 1; i <= points; ++i) SeriesOf(data, v)[i] = static_cast<float>(i);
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
  EXPECT_EQ(ReadRunDataFiles(workspace, "RUN", {kVT, kIC, kPR})[0].size(), 9u);
  const std::string dvl = workspace.Read("RUN.DVL");
  StoreRun("RUN", 6);
  workspace.Write("RUN.DVL", dvl);
  for (const std::vector<int>& variables :
       {std::vector<int>{kVT, kIC, kPR}, std::vector<int>{kPR, kVL, kDX}, std::vector<int>{kLX}}) {
    try {
      ReadRunDataFiles(workspace, "RUN", variables);
      ADD_FAILURE() << "not refused";
    } catch (const RunFileRefused& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("RUN.DVL"), std::string::npos) << what;
      EXPECT_NE(what.find("RUN.D", what.find("RUN.D") + 1), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace vortanx
