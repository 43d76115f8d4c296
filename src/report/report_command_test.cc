#include "report/report_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "params/default_set.h"
#include "params/settings.h"
#include "platform/workspace.h"
#include "sim/run_data_file.h"
#include "testing/recording_output.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

namespace fs = std::filesystem;

class ReportCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    workspace.Write(kDefaultParameterFileName, kDefaultParameterLine);
    for (const char* ext : kRunDataExtensions)
      fs::copy_file(test::GoldenRunPath(ext), dir.path() / ("PDEFAULT" + std::string(ext)));
    workspace.Write("S.CSV",
                    "row,VBank,ending,message,points,deformation_mm\r\n"
                    "1,3000,span,END OF TIME SPAN,200,1.5\r\n"
                    "2,6000,noconv,NO CONVERGENCE,2,0\r\n");
  }

  // Runs the command with --dir added; keeps what it printed.
  int Report(std::vector<std::string> args) {
    args.push_back("--dir");
    args.push_back(dir.path().string());
    out.str(""), err.str("");
    return ReportCommand(args, out, err);
  }

  TempDir dir;
  Workspace workspace{dir.path()};
  std::ostringstream out, err;
};

TEST_F(ReportCommandTest, WritesTheFigureInTheFormatOfItsExtension) {
  const struct {
    std::vector<std::string> args;
    const char* file;
    const char* magic;
  } cases[] = {
      {{"PDEFAULT"}, "PDEFAULT-report.png", "\x89PNG"},
      {{"PDEFAULT", "--out", "r.svg", "--units", "English"}, "r.svg", "<?xml"},
      {{"PDEFAULT,PDEFAULT.PAR", "--out", "c.PDF", "--size", "800x600"}, "c.PDF", "%PDF"},
      {{"--sweep", "S.CSV", "--x", "VBank", "--y", "deformation_mm"},
       "S-deformation_mm.png",
       "\x89PNG"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Report(c.args), 0) << err.str();
    EXPECT_EQ(out.str(), "wrote " + (dir.path() / c.file).string() + "\n");
    EXPECT_EQ(err.str(), "");
    const std::string bytes = test::ReadFile(dir.path() / c.file);
    EXPECT_EQ(bytes.rfind(c.magic, 0), 0u) << c.file;
  }
}

TEST_F(ReportCommandTest, UnitsDefaultToThoseOfTheWorkspace) {
  StartupSettings startup;
  startup.Units = "English";
  WriteStartupSettings(workspace, startup);
  ASSERT_EQ(Report({"PDEFAULT", "--out", "e.svg"}), 0) << err.str();
  EXPECT_NE(test::ReadFile(dir.path() / "e.svg").find(">Deformation (mils)<"), std::string::npos);
  ASSERT_EQ(Report({"PDEFAULT", "--out", "s.svg", "--units", "SI"}), 0) << err.str();
  EXPECT_NE(test::ReadFile(dir.path() / "s.svg").find(">Deformation (mm)<"), std::string::npos);
}

TEST_F(ReportCommandTest, BadInputIsOneLineAndLeavesTheOldFileWhole) {
  workspace.Write("R.PNG", "old");
  // A damaged run: a deformation file cut short, and a current file whose trailer miscounts.
  workspace.Write("BAD.PAR", std::string(kDefaultParameterLine).replace(1, 8, "BAD\",\"x"));
  std::string dic = workspace.Read("PDEFAULT.DIC");
  for (const char* ext : kRunDataExtensions)
    workspace.Write(std::string("BAD") + ext, workspace.Read(std::string("PDEFAULT") + ext));
  workspace.Write("BAD.DDX", "1\r\n2\r\n3\r\n");
  workspace.Write("MISCOUNT.PAR",
                  std::string(kDefaultParameterLine).replace(1, 8, "MISCOUNT\",\"x"));
  for (const char* ext : kRunDataExtensions)
    workspace.Write(std::string("MISCOUNT") + ext, workspace.Read(std::string("PDEFAULT") + ext));
  workspace.Write("MISCOUNT.DIC", dic.replace(dic.rfind("200\r\n", dic.size() - 10), 3, "150"));
  const std::string nine =
      "PDEFAULT,PDEFAULT,PDEFAULT,PDEFAULT,PDEFAULT,PDEFAULT,PDEFAULT,"
      "PDEFAULT,PDEFAULT";
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{}, 2, "vortanx report: no run name"},
      {{nine, "--out", "R.PNG"}, 2, "vortanx report: at most 8 runs in one figure (9 given)"},
      {{"PDEFAULT", "--units", "Metric", "--out", "R.PNG"},
       2,
       "vortanx report: --units takes SI, MKS or English"},
      {{"PDEFAULT", "--size", "100x100", "--out", "R.PNG"}, 2, "vortanx report: --size takes"},
      {{"PDEFAULT", "--out", "r.txt"}, 2, "vortanx report: --out must end in .png, .svg or .pdf"},
      {{"PDEFAULT", "--x", "VBank", "--out", "R.PNG"}, 2, "vortanx report: --x, --y and --group"},
      {{"PDEFAULT", "--bogus"}, 2, "vortanx report: unknown or incomplete option '--bogus'"},
      {{"NOPE", "--out", "R.PNG"}, 1, "vortanx report: "},
      {{"PDEFAULT,BAD", "--out", "R.PNG"},
       1,
       "vortanx report: BAD.DDX: it holds 3 numbers, fewer than the 5 of its trailer"},
      {{"MISCOUNT", "--out", "R.PNG"},
       1,
       "vortanx report: MISCOUNT.DIC: its 150 points are not the 200 of MISCOUNT.DVT"},
      {{"--sweep", "S.CSV", "--x", "CBank", "--y", "points", "--out", "R.PNG"},
       1,
       "vortanx report: --x CBank: not a varied parameter of S.CSV (it varies VBank)"},
      {{"--sweep", "S.CSV", "--x", "VBank", "--y", "speed", "--out", "R.PNG"},
       1,
       "vortanx report: --y speed: not a result column of S.CSV (it has points, deformation_mm)"},
      {{"--sweep", "NONE.CSV", "--x", "VBank", "--y", "points", "--out", "R.PNG"},
       1,
       "vortanx report: File not found: "},
      {{"PDEFAULT", "--out", "/nonexistent-folder/r.png"}, 1, "vortanx report: "},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    EXPECT_EQ(Report(c.args), c.status) << line;
    EXPECT_EQ(err.str().rfind(c.message, 0), 0u) << line << "\n" << err.str();
    const std::string message = err.str();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << line << "\n" << message;
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(workspace.Read("R.PNG"), "old") << line;
  }
  err.str("");
  EXPECT_EQ(ReportCommand({"PDEFAULT", "--dir", "/nonexistent-folder"}, out, err), 1);
  EXPECT_EQ(err.str().rfind("vortanx report: the workspace folder /nonexistent-folder", 0), 0u);
  // Nothing but the workspace's own files: no temporary file is left behind.
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string().rfind(".vortanx-", 0), 0u) << e.path();
}

TEST_F(ReportCommandTest, TheProgramRunsTheCommand) {
  const std::string command = std::string(VORTANX_BINARY) + " report PDEFAULT --out r.svg --dir " +
                              dir.path().string() + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_NE(test::ReadFile(dir.path() / "r.svg").find(">Coil current (kA)<"), std::string::npos);
}

}  // namespace
}  // namespace vortanx
