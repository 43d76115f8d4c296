// PlotResults as the user meets it, over headless scripts, and the stored picture of the
// default run's first plot set.
#include "app/plot_results.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "params/parameter_set.h"
#include "platform/graphics/png_writer.h"
#include "platform/program_error.h"
#include "plot/plot_curves.h"
#include "plot/plot_frame.h"
#include "plot/plot_pictures.h"
#include "testing/headless_session.h"
#include "testing/plot_fixtures.h"

namespace vortanx {
namespace {

using namespace test;

class PlotResultsTest : public testing::Test {
 protected:
  void SetUp() override { CopyDefaultRun(dir_.path()); }
  // A session plotting PDEFAULT with the given sets on.
  std::unique_ptr<Session> Start(const std::string& script, std::array<int, 4> sets = {-1, 0, 0, 0},
                                 UnitsSetting units = UnitSystem::kSI) {
    auto s = std::make_unique<Session>(script, dir_.path());
    s->program.ParameterFileName = "PDEFAULT.PAR";
    s->program.setup.PlotUnits = units;
    s->program.setup.DisplayOption = 3;
    s->program.setup.PlotSetOn = sets;
    return s;
  }
  TempDir dir_;
};

// Set 1 of the stored default run drawn as the plot command draws it.
GraphicsScreen HeadlessSetOne(const fs::path& dir, UnitSystem units) {
  const Workspace ws(dir);
  const ParameterSet header = ReadParameterFile(ws, "PDEFAULT.PAR");
  RunData data;
  PlotScreen set =
      LoadPlotSet(ws, header.SetName, 1, units, header.TimeStep, header.TimeSpan, data);
  GraphicsScreen g;
  set.PlotText = {BankLine(header.CBank, header.VBank), header.Description, ""};
  DrawPlotScreen(g, FrameSettings{}, set);
  return g;
}

// The intro pause, Enter in the plot text dialog, then each screen's key after it is drawn.
std::string Script(int screens) {
  std::string script = "wait 3\nEnter\n";
  for (int i = 0; i < screens; ++i) script += "wait 1\ntype x\n";
  return script;
}

TEST_F(PlotResultsTest, DisplayOptionOneReadsAndDrawsNothing) {
  auto s = Start("");
  s->program.setup.DisplayOption = 1;
  s->program.ParameterFileName = "MISSING.PAR";
  PlotResults(s->program);
  EXPECT_EQ(s->program.PlotActive, 0);
  EXPECT_FALSE(s->platform.InGraphicsMode());
  EXPECT_EQ(s->platform.text().Foreground(), 0);
  EXPECT_EQ(s->platform.text().Background(), 7);
}

TEST_F(PlotResultsTest, EmptyPlotUnitsTakeTheUnitsAndAllFourSets) {
  auto s = Start(Script(4), {0, 0, 0, 0}, UnitsSetting());
  s->program.startup.Units = UnitSystem::kEnglish;
  s->program.setup.DisplayOption = 3;
  PlotResults(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  EXPECT_EQ(s->program.setup.PlotUnits.system(), UnitSystem::kEnglish);
  EXPECT_EQ(s->program.setup.DisplayOption, 2);
  EXPECT_EQ(s->program.PlotActive, 0);
  EXPECT_EQ(s->program.PlotTitle, "WORKPIECE VELOCITY, DEFORMATION AND COIL INDUCTANCE");
  EXPECT_EQ(s->program.PlotText[0], "100uF Bank @  5000v  -   1.25KJoules");
  EXPECT_EQ(s->program.PlotText[1], "Default forming set-up");
  // The last screen stays: velocity in feet per second as label 1.
  const std::string label = "Velocity Ft/Sec";
  for (std::size_t i = 0; i < label.size(); ++i)
    EXPECT_EQ(s->platform.graphics().Text().At(3 + static_cast<int>(i), 2).ch,
              static_cast<unsigned char>(label[i]));
}

TEST_F(PlotResultsTest, NoSetOnShowsTheIntroductionAndTheDialogOnly) {
  auto s = Start("snap intro\nwait 3\nsnap dialog\nEnter\n", {0, 0, 0, 0});
  PlotResults(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  EXPECT_FALSE(s->platform.InGraphicsMode());
  EXPECT_EQ(SnapRow(s->Snap("intro"), 5).substr(32, 16), "KESTRAN Ver. 2.0");
  EXPECT_EQ(SnapRow(s->Snap("intro"), 20), " READ IN DATA FILES ......" + std::string(54, ' '));
  EXPECT_NE(s->Snap("dialog").find("TEXT FOR PLOT"), std::string::npos);
}

TEST_F(PlotResultsTest, RunDataKeepsTheSeriesOfEarlierSets) {
  // Sets 1 and 4: voltage, current and pressure stay loaded while set 4 is read.
  auto s = Start(Script(2), {-1, 0, 0, -1});
  PlotResults(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  EXPECT_EQ(s->program.runData.VT[1], 4986.231f);
  EXPECT_EQ(s->program.runData.IC[1], 2279.357f);
  EXPECT_FLOAT_EQ(s->program.runData.LX[1], 1.088857f);
}

TEST_F(PlotResultsTest, KeysWhileDrawingAreDiscardedAndOnlyXOrPEndsTheScreen) {
  // "x" right after the dialog is typed ahead; q and F10 are ignored; P ends the screen.
  auto s =
      Start("wait 3\nEnter\ntype x\nwait 1\ntype q\nwait 1\nF10\nwait 1\ntype P\nwait 1\ntype x\n",
            {-1, -1, 0, 0});
  PlotResults(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  EXPECT_EQ(s->program.PlotTitle, "COIL CURRENT, MAGNETIC PRESSURE AND WORKPIECE VELOCITY");
}

// F1 shows the plot screen's keys over the picture, and any key puts the picture back as it
// was; Escape then leaves the screen as X does.
TEST_F(PlotResultsTest, F1ShowsTheKeysOverThePictureAndEscapeLeaves) {
  auto s = Start("wait 3\nEnter\nwait 1\nF1\nsnap help\ntype q\nwait 1\nEsc\n", {-1, 0, 0, 0});
  PlotResults(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  const std::string help = s->Snap("help");
  EXPECT_NE(help.find("HELP - PLOT"), std::string::npos);
  EXPECT_NE(help.find("saves the screen as a PNG picture"), std::string::npos);
  EXPECT_EQ(s->platform.graphics().Pixels(), HeadlessSetOne(dir_.path(), UnitSystem::kSI).Pixels());
}

TEST_F(PlotResultsTest, SSavesTheScreenAsPngAndSaysWhere) {
  auto s = Start("wait 3\nEnter\nwait 1\ntype s\nwait 1\ntype x\n");
  PlotResults(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  const std::string png = ReadFile(dir_.path() / "PDEFAULT-1.PNG");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  const std::string row = s->platform.graphics().Text().RowText(25);
  EXPECT_EQ(row.substr(1, 37), "{Press X to Exit, S to Save, F1 Help}");
  EXPECT_EQ(row.substr(51, 23), "Saved as PDEFAULT-1.PNG");
  // The picture is the screen as drawn, before the message.
  EXPECT_EQ(png, EncodePng(HeadlessSetOne(dir_.path(), UnitSystem::kSI)));
}

TEST_F(PlotResultsTest, APictureThatCannotBeWrittenIsSaidAndTheScreenStays) {
  fs::create_directory(dir_.path() / "PDEFAULT-1.PNG");  // a folder stands where the file would go
  auto s = Start("wait 3\nEnter\nwait 1\ntype s\nwait 1\ntype x\n");
  PlotResults(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  EXPECT_EQ(s->platform.graphics().Text().RowText(25).substr(51, 29),
            "Could not save PDEFAULT-1.PNG");
  EXPECT_EQ(s->program.PlotActive, 0);
}

TEST_F(PlotResultsTest, ADamagedRunFileIsRefusedWithAnAlert) {
  WriteFile(dir_.path() / "PDEFAULT.DPR", "1\r\n2\r\nabc\r\n4\r\n5\r\n6\r\n");
  auto s = Start("wait 3\nEnter\nsnap refused\nEnter\n");
  PlotResults(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  EXPECT_EQ(s->program.PlotActive, 0);
  EXPECT_FALSE(s->platform.InGraphicsMode());
  const std::string alert = s->Snap("refused");
  EXPECT_NE(alert.find("The run data file PDEFAULT.DPR"), std::string::npos) << alert;
  EXPECT_NE(alert.find("line 3 is not a number."), std::string::npos) << alert;
}

// A set changed after its run: the old run is not drawn under the set's new figures.
TEST_F(PlotResultsTest, ARunOlderThanItsParameterFileIsRefused) {
  fs::last_write_time(dir_.path() / "PDEFAULT.PAR",
                      fs::last_write_time(dir_.path() / "PDEFAULT.DVT") + std::chrono::seconds(5));
  auto s = Start("wait 3\nEnter\nsnap refused\nEnter\n");
  PlotResults(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  EXPECT_FALSE(s->platform.InGraphicsMode());
  const std::string alert = s->Snap("refused");
  EXPECT_NE(alert.find("PDEFAULT.PAR was changed after its run."), std::string::npos) << alert;
  EXPECT_NE(alert.find("Run the set again to plot it."), std::string::npos) << alert;
}

TEST_F(PlotResultsTest, AMissingRunFileGoesToTheErrorHandlerWhilePlotActive) {
  fs::remove(dir_.path() / "PDEFAULT.DIC");
  auto s = Start("wait 3\nEnter\n");
  try {
    PlotResults(s->program);
    ADD_FAILURE() << "no error";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
    EXPECT_EQ(s->program.PlotActive, -1);
  }
}

// The first plot set of the default run, as stored in testdata/PDEFAULT-1.hash (and shown in
// PDEFAULT-1.png). VORTANX_UPDATE_GOLDEN=1 writes both anew after a deliberate change.
TEST_F(PlotResultsTest, SSavesThePictureThePlotCommandWrites) {
  const std::string prefix = (dir_.path() / "report").string();
  PlotPictureOptions options;
  options.sets = {1};
  options.prefix = prefix;
  std::ostringstream out, err;
  ASSERT_EQ(WritePlotPictures(Workspace(dir_.path()), "PDEFAULT.PAR", options, out, err), 0)
      << err.str();
  auto s = Start("wait 3\nEnter\nwait 1\ntype s\nwait 1\ntype x\n");
  s->program.setup.DisplayOption = 2;
  PlotResults(s->program);
  const std::string saved = ReadFile(dir_.path() / "PDEFAULT-1.PNG");
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(ReadFile(prefix + "-1.png"), saved);
}

TEST_F(PlotResultsTest, GoldenDefaultRunSetOne) {
  const GraphicsScreen g = HeadlessSetOne(dir_.path(), UnitSystem::kSI);
  char hash[32];
  std::snprintf(hash, sizeof hash, "%016llx\n", static_cast<unsigned long long>(ScreenHash(g)));
  const fs::path stored = FixtureDir() / "PDEFAULT-1.hash";
  if (std::getenv("VORTANX_UPDATE_GOLDEN")) {
    WriteFile(stored, hash);
    WritePng(g, FixtureDir() / "PDEFAULT-1.png");
  }
  EXPECT_EQ(ReadFile(stored), hash) << "the picture of set 1 changed; see PDEFAULT-1.png";

  // The interactive program draws the very same screen.
  auto s = Start(Script(1));
  PlotResults(s->program);
  EXPECT_EQ(ScreenHash(s->platform.graphics()), ScreenHash(g));
}

}  // namespace
}  // namespace vortanx
