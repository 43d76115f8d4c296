/*
 * Runs the report command in a temporary workspace and checks its status, its printed lines and
 * the files it leaves. The fixture stores one run and a small sweep CSV; most tests build a
 * request with Runs or Sweep, hand it to Report, then read back the figure or the error line. The
 * two output streams belong to the fixture and are emptied at the start of a Report call, so they
 * hold the latest call's text. The last test starts the built program instead.
 */
#include "report/report_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "params/default_set.h"
#include "params/settings.h"
#include "platform/workspace.h"
#include "sim/run_data_file.h"
#include "testing/command_status.h"
#include "testing/recording_output.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

namespace fs = std::filesystem;

class ReportCommandTest : public testing::Test {
 protected:
  // The golden files are copied under the name PDEFAULT because a run's data files are found
  // through the set name inside its parameter file.
  void SetUp() override {
    workspace.Write(kDefaultParameterFileName, kDefaultParameterLine);
    for (const char* ext : kRunDataExtensions)
      fs::copy_file(test::GoldenRunPath(ext), dir.path() / ("PDEFAULT" + std::string(ext)));
    // VBank is the varied parameter, points and deformation_mm are the result columns. The error
    // texts expected below list these names, so a new header needs new texts.
    workspace.Write("S.CSV",
                    "row,VBank,ending,message,points,deformation_mm\r\n"
                    "1,3000,span,END OF TIME SPAN,200,1.5\r\n"
                    "2,6000,noconv,NO CONVERGENCE,2,0\r\n");
  }

  // Runs the command in the test's workspace; keeps what it printed, and an error's line in
  // `err` with the status the program gives it (2 bad usage, 1 a failure).
  int Report(ReportRequest request) {
    // The default "." is turned into the test's workspace; a folder the test sets itself is kept,
    // so a case can name one that does not exist.
    if (request.dir == ".") request.dir = dir.path().string();
    // Text left from an earlier call would break the exact comparisons in the loops over cases.
    out.str(""), err.str("");
    return test::CommandStatus([&] { return ReportCommand(request, out, err); }, err);
  }
  static ReportRequest Runs(std::string names, std::string outFile = "") {
    ReportRequest r;
    r.names = SplitRunNames(names);
    r.out = std::move(outFile);
    return r;
  }
  static ReportRequest Sweep(std::string csv, std::string x, std::string y,
                             std::string outFile = "") {
    ReportRequest r;
    r.sweep = std::move(csv);
    r.x = std::move(x);
    r.y = std::move(y);
    r.out = std::move(outFile);
    return r;
  }

  // The workspace is built from dir.path(), so dir has to be declared before it.
  TempDir dir;
  Workspace workspace{dir.path()};
  std::ostringstream out, err;
};

TEST_F(ReportCommandTest, WritesTheFigureInTheFormatOfItsExtension) {
  // The second request draws the same run twice, named without and with its extension, and its
  // upper-case ".PDF" must select the format too.
  ReportRequest english = Runs("PDEFAULT", "r.svg"), sized = Runs("PDEFAULT,PDEFAULT.PAR", "c.PDF");
  english.units = "English";
  sized.size = "800x600";
  const struct {
    ReportRequest request;
    const char* file;
    const char* magic;
  } cases[] = {
      {Runs("PDEFAULT"), "PDEFAULT-report.png", "\x89PNG"},
      {english, "r.svg", "<?xml"},
      {sized, "c.PDF", "%PDF"},
      {Sweep("S.CSV", "VBank", "deformation_mm"), "S-deformation_mm.png", "\x89PNG"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Report(c.request), 0) << err.str();
    EXPECT_EQ(out.str(), "wrote " + (dir.path() / c.file).string() + "\n");
    EXPECT_EQ(err.str(), "");
    const std::string bytes = test::ReadFile(dir.path() / c.file);
    // rfind from position 0 can match at the very start only, so this is a "begins with" test on
    // the file's first bytes.
    EXPECT_EQ(bytes.rfind(c.magic, 0), 0u) << c.file;
  }
}

TEST_F(ReportCommandTest, UnitsDefaultToThoseOfTheWorkspace) {
  StartupSettings startup;
  startup.Units = UnitSystem::kEnglish;
  WriteStartupSettings(workspace, startup);
  ASSERT_EQ(Report(Runs("PDEFAULT", "e.svg")), 0) << err.str();
  // The brackets around the text make the match a whole SVG text element, unit included.
  EXPECT_NE(test::ReadFile(dir.path() / "e.svg").find(">Radial growth (mils)<"), std::string::npos);
  ReportRequest si = Runs("PDEFAULT", "s.svg");
  si.units = "SI";
  ASSERT_EQ(Report(si), 0) << err.str();
  EXPECT_NE(test::ReadFile(dir.path() / "s.svg").find(">Radial growth (mm)<"), std::string::npos);
}

TEST_F(ReportCommandTest, BadInputIsOneLineAndLeavesTheOldFileWhole) {
  workspace.Write("R.PNG", "old");
  // A damaged run: a deformation file cut short, and a current file whose trailer miscounts.
  workspace.Write("BAD.PAR", std::string(kDefaultParameterLine).replace(1, 8, "BAD"));
  std::string dic = workspace.Read("PDEFAULT.DIC");
  for (const char* ext : kRunDataExtensions)
    workspace.Write(std::string("BAD") + ext, workspace.Read(std::string("PDEFAULT") + ext));
  // Three numbers are fewer than the five a trailer takes, so the reader has to stop at this file.
  workspace.Write("BAD.DDX", "1\r\n2\r\n3\r\n");
  workspace.Write("MISCOUNT.PAR", std::string(kDefaultParameterLine).replace(1, 8, "MISCOUNT"));
  for (const char* ext : kRunDataExtensions)
    workspace.Write(std::string("MISCOUNT") + ext, workspace.Read(std::string("PDEFAULT") + ext));
  // Searching backwards from ten characters before the end finds the point count of the trailer.
  // Swapping "200" for "150" keeps the length, so the count alone disagrees with MISCOUNT.DVT.
  workspace.Write("MISCOUNT.DIC", dic.replace(dic.rfind("200\r\n", dic.size() - 10), 3, "150"));
  const std::string nine =
      "PDEFAULT,PDEFAULT,PDEFAULT,PDEFAULT,PDEFAULT,PDEFAULT,PDEFAULT,"
      "PDEFAULT,PDEFAULT";
  ReportRequest metric = Runs("PDEFAULT", "R.PNG"), small = Runs("PDEFAULT", "R.PNG"),
                xOnly = Runs("PDEFAULT", "R.PNG"), elsewhere = Runs("PDEFAULT");
  metric.units = "Metric";
  small.size = "100x100";
  xOnly.x = "VBank";
  elsewhere.dir = "/nonexistent-folder";
  // Each message is the beginning of the expected error line; an empty one accepts any text, where
  // the wording is left open.
  const struct {
    ReportRequest request;
    int status;
    const char* message;
  } cases[] = {
      {ReportRequest{}, 2, "no run name"},
      {Runs(nine, "R.PNG"), 2, "at most 8 runs in one figure (9 given)"},
      {metric, 2, "--units takes SI, MKS or English"},
      {small, 2, "--size takes"},
      {Runs("PDEFAULT", "r.txt"), 2, "--out must end in .png, .svg or .pdf"},
      {xOnly, 2, "--x, --y and --group"},
      {Runs("PDEFAULT,,PDEFAULT", "R.PNG"), 2, "an empty run name in the list"},
      {Runs("NOPE", "R.PNG"), 1, "File not found: NOPE.PAR"},
      {Runs("PDEFAULT,BAD", "R.PNG"), 1,
       "BAD.DDX: it holds 3 numbers, fewer than the 5 of its trailer"},
      {Runs("MISCOUNT", "R.PNG"), 1,
       "MISCOUNT.DIC: its 150 points are not the 200 of MISCOUNT.DVT"},
      {Sweep("S.CSV", "CBank", "points", "R.PNG"), 1,
       "--x CBank: not a varied parameter of S.CSV (it varies VBank)"},
      {Sweep("S.CSV", "VBank", "speed", "R.PNG"), 1,
       "--y speed: not a result column of S.CSV (it has points, deformation_mm)"},
      {Sweep("NONE.CSV", "VBank", "points", "R.PNG"), 1, "File not found: "},
      {Runs("PDEFAULT", "/nonexistent-folder/r.png"), 1, ""},
      {elsewhere, 1, "the workspace folder /nonexistent-folder"},
  };
  for (const auto& c : cases) {
    const std::string line = c.message;
    EXPECT_EQ(Report(c.request), c.status) << line;
    EXPECT_EQ(err.str().rfind(c.message, 0), 0u) << line << "\n" << err.str();
    const std::string message = err.str();
    // Counting the newlines catches a second line that the prefix test above would let through.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << line << "\n" << message;
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(workspace.Read("R.PNG"), "old") << line;
  }
  // Nothing but the workspace's own files: no temporary file is left behind.
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string().rfind(".vortanx-", 0), 0u) << e.path();
}

TEST_F(ReportCommandTest, TheProgramRunsTheCommand) {
  // Standard output is thrown away, so the exit status and the written figure are the evidence.
  const std::string command = std::string(VORTANX_BINARY) + " report PDEFAULT --out r.svg --dir " +
                              dir.path().string() + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_NE(test::ReadFile(dir.path() / "r.svg").find(">Coil current (kA)<"), std::string::npos);
}

}  // namespace
}  // namespace vortanx
