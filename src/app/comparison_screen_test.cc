// The comparison screen as PlotResults shows it for DisplayOption 4, and the stored picture of
// the default run compared with its own first half.
#include "app/comparison_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/plot_results.h"
#include "platform/graphics/png_writer.h"
#include "platform/program_error.h"
#include "plot/comparison_plot.h"
#include "plot/graphics_printout.h"
#include "testing/headless_session.h"
#include "testing/plot_fixtures.h"

namespace vortanx {
namespace {

using namespace test;
namespace fs = std::filesystem;

// HALF: the default run's first 50 microseconds (100 steps) of deformation, as a run of its own.
void WriteHalfRun(const fs::path& dir) {
  std::string par = ReadFile(dir / "PDEFAULT.PAR");
  par.replace(par.find("\"PDEFAULT\",\"Default forming set-up\""), 35,
              "\"HALF\",\"The first half\"");
  par.replace(par.find(",.5,100,"), 8, ",.5,50,");
  WriteFile(dir / "HALF.PAR", par);
  std::vector<double> items = ReadRunDataItems(ReadFile(dir / "PDEFAULT.DDX"), "PDEFAULT.DDX");
  items.resize(100);
  WriteFile(dir / "HALF.DDX", RunFileText(WithTrailer(items, items.back())));
}

class ComparisonScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    CopyDefaultRun(dir_.path());
    WriteHalfRun(dir_.path());
    Workspace(dir_.path())
        .Write(kRunComparisonFile,
               "\"PDEFAULT\",.5,100,\"Default forming set-up\",\"HALF\",.5,50,\"The first half\","
               "\"DUMMY.PAR\",100,100,\"\",5\r\n");
  }
  // A session plotting the comparison of RUNCOMP.SET in SI units.
  std::unique_ptr<Session> Start(const std::string& script) {
    auto s = std::make_unique<Session>(script, dir_.path());
    s->program.setup.PlotUnits = UnitSystem::kSI;
    s->program.setup.DisplayOption = 4;
    return s;
  }
  TempDir dir_;
};

// The comparison drawn as the command line draws it: the texts the comparison text dialog
// offers, accepted unchanged.
GraphicsScreen HeadlessComparison(const fs::path& dir) {
  const Workspace ws(dir);
  RunComparison comparison = ReadRunComparison(ws);
  auto series = std::make_unique<ComparisonSeries>();
  const ComparisonScreen screen = LoadComparison(ws, comparison, UnitSystem::kSI, *series);
  GraphicsScreen g;
  DrawComparisonScreen(g, FrameSettings{}, screen, UnitSystem::kSI, ComparisonTitle(5),
                       {comparison.runs[0].CompareText, comparison.runs[1].CompareText,
                        comparison.runs[2].CompareText});
  return g;
}

// The introduction's pause, Enter in the comparison text dialog, X on the screen.
const char* const kScript = "wait 3\nsnap dialog\nEnter\nwait 1\nsnap screen\ntype x\n";

// The stored picture of PDEFAULT against HALF on deformation (testdata/COMPARE.hash, shown in
// COMPARE.png). VORTANX_UPDATE_GOLDEN=1 writes both anew after a deliberate change.
TEST_F(ComparisonScreenTest, GoldenDefaultRunAgainstItsFirstHalf) {
  const GraphicsScreen g = HeadlessComparison(dir_.path());
  char hash[32];
  std::snprintf(hash, sizeof hash, "%016llx\n", static_cast<unsigned long long>(ScreenHash(g)));
  const fs::path stored = FixtureDir() / "COMPARE.hash";
  if (std::getenv("VORTANX_UPDATE_GOLDEN")) {
    WriteFile(stored, hash);
    WritePng(g, FixtureDir() / "COMPARE.png");
  }
  EXPECT_EQ(ReadFile(stored), hash) << "the comparison picture changed; see COMPARE.png";

  // The interactive program draws the very same screen.
  auto s = Start(kScript);
  PlotResults(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  EXPECT_EQ(ScreenHash(s->platform.graphics()), ScreenHash(g));
  EXPECT_EQ(s->program.PlotActive, 0);
  EXPECT_EQ(s->program.PlotTitle, "PLOT FOR COMPARISON OF DEFORMATION");
  EXPECT_EQ(s->program.compared[1].CompareName, "HALF");
  EXPECT_EQ(s->program.compared[2].CompareName, "");  // the absent run
  const std::string dialog = s->Snap("dialog");
  EXPECT_NE(dialog.find("TEXT FOR PLOT"), std::string::npos);
  EXPECT_NE(dialog.find("HALF"), std::string::npos);
  const std::string screen = s->Snap("screen");
  EXPECT_NE(SnapRow(screen, 5).find("PDEFAULT"), std::string::npos) << screen;
  EXPECT_NE(SnapRow(screen, 6).find("HALF"), std::string::npos) << screen;
}

TEST_F(ComparisonScreenTest, OnlyXOrPEndsTheScreen) {
  // q and F10 leave the screen as it is; P ends it (after its printout).
  auto s = Start("wait 3\nEnter\nwait 1\ntype q\nwait 1\nF10\nwait 1\nsnap still\ntype p\n");
  PlotResults(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  EXPECT_EQ(s->program.PlotActive, 0);
  EXPECT_NE(s->Snap("still").find("Legend"), std::string::npos);
  // The printout of the comparison screen as it stands.
  EXPECT_EQ(ReadFile(dir_.path() / "LPT1.PRN"),
            FormatGraphicsPrintout(s->platform.graphics(), 640, 336, 4, 0, 0));
}

TEST_F(ComparisonScreenTest, ADamagedRunFileIsRefusedWithAnAlert) {
  WriteFile(dir_.path() / "HALF.DDX", "1\r\n2\r\nabc\r\n4\r\n5\r\n6\r\n");
  auto s = Start("wait 3\nsnap refused\nEnter\n");
  PlotResults(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  EXPECT_EQ(s->program.PlotActive, 0);
  EXPECT_FALSE(s->platform.InGraphicsMode());
  const std::string alert = s->Snap("refused");
  EXPECT_NE(alert.find("The run data file HALF.DDX"), std::string::npos) << alert;
  EXPECT_NE(alert.find("line 3 is not a number."), std::string::npos) << alert;
}

TEST_F(ComparisonScreenTest, ARunOlderThanItsParameterFileIsRefused) {
  fs::last_write_time(dir_.path() / "HALF.PAR",
                      fs::last_write_time(dir_.path() / "HALF.DDX") + std::chrono::seconds(5));
  auto s = Start("wait 3\nsnap refused\nEnter\n");
  PlotResults(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  EXPECT_FALSE(s->platform.InGraphicsMode());
  EXPECT_NE(s->Snap("refused").find("HALF.PAR was changed after its run."), std::string::npos)
      << s->Snap("refused");
}

TEST_F(ComparisonScreenTest, AMissingFileGoesToTheErrorHandlerWhilePlotActive) {
  // The settings file is opened as "RunComp.SET".
  for (const auto& [missing, named] :
       {std::pair{"HALF.DDX", "HALF.DDX"}, std::pair{"RUNCOMP.SET", "RunComp.SET"}}) {
    fs::remove(dir_.path() / missing);
    auto s = Start("wait 3\n");
    try {
      PlotResults(s->program);
      ADD_FAILURE() << "no error";
    } catch (const ProgramError& e) {
      EXPECT_EQ(e.code(), kFileNotFound);
      EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
      EXPECT_EQ(s->program.PlotActive, -1);
    }
  }
}

}  // namespace
}  // namespace vortanx
